// A small fork-join pool: n threads in all, n - 1 workers plus the caller. A job is one function that every
// participant calls once with the same data; the job hands out its own pieces of work.
#pragma once

#include <cstdint>
#include <memory>

namespace recomp {

using JobFn = void (*)(void* data);

struct JobPoolShared;

struct JobPool {
    std::shared_ptr<JobPoolShared> shared;
    uint64_t workers = 0;
};

// The most threads a pool is made with, whatever the environment asks for.
inline constexpr uint64_t kMaxPoolThreads = 64;

// Creates n - 1 detached worker threads (none for n of 0 or 1; n is limited to kMaxPoolThreads).
JobPool job_pool_new(uint64_t n);

// Runs job(data) on every worker and on the calling thread; returns when all have finished. Game thread only.
void job_pool_run(const JobPool& pool, void* data, JobFn job);

// The thread count for a new pool: RECOMP_THREADS as an unsigned decimal number (one leading "+" allowed),
// else the machine's available parallelism (1 when unknown); at most kMaxPoolThreads.
uint64_t pool_thread_count();
uint64_t parse_thread_count(const char* text);

}  // namespace recomp
