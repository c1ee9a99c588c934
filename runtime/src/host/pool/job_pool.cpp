/*
 * Runs one job at a time on detached workers plus the calling thread. The caller publishes the job
 * under the mutex and raises the generation; each worker wakes once per generation, runs the job
 * unlocked and lowers pending, and the caller returns when pending reaches zero.
 */
#include "host/pool/job_pool.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "cpu/failure.h"

namespace recomp {

struct JobPoolShared {
    std::mutex mutex;
    std::condition_variable wake;
    void* job_data = nullptr;
    JobFn job = nullptr;
    uint64_t generation = 0;
    uint64_t pending = 0;
};

namespace {

// Its own reference keeps the shared state alive after the last JobPool is gone.
void job_pool_worker(std::shared_ptr<JobPoolShared> shared) {
    uint64_t seen = 0;
    for (;;) {
        std::unique_lock lock(shared->mutex);
        // A worker that finishes early does not run the same job again, and one that starts late
        // still finds it.
        shared->wake.wait(lock, [&] { return shared->generation != seen; });
        JobFn job = shared->job;
        void* data = shared->job_data;
        seen = shared->generation;
        lock.unlock();
        if (!job) fail("internal error: a pool worker found no job");
        job(data);
        lock.lock();
        // The caller waits on the same condition variable as idle workers, so waking just one
        // thread could miss it.
        if (--shared->pending == 0) shared->wake.notify_all();
    }
}

}  // namespace

JobPool job_pool_new(uint64_t n) {
    if (n > kMaxPoolThreads) n = kMaxPoolThreads;
    JobPool pool;
    pool.shared = std::make_shared<JobPoolShared>();
    uint64_t workers = n > 1 ? n - 1 : 0;
    for (uint64_t i = 0; i < workers; ++i) {
        try {
            std::thread(job_pool_worker, pool.shared).detach();
        } catch (const std::system_error& e) {
            fail(std::string("internal error: a pool worker can't be started: ") + e.what());
        }
    }
    pool.workers = workers;
    return pool;
}

void job_pool_run(const JobPool& pool, void* data, JobFn job) {
    if (pool.workers == 0 || !pool.shared) {
        job(data);
        return;
    }
    JobPoolShared& s = *pool.shared;
    {
        std::lock_guard lock(s.mutex);
        s.job = job;
        s.job_data = data;
        s.generation += 1;
        s.pending = pool.workers;
    }
    s.wake.notify_all();
    job(data);
    std::unique_lock lock(s.mutex);
    // Each worker has taken this generation by then, so the next run can't make one miss a job.
    s.wake.wait(lock, [&] { return s.pending == 0; });
    s.job = nullptr;
    s.job_data = nullptr;
}

uint64_t parse_thread_count(const char* text) {
    std::optional<uint64_t> parsed;
    if (text) {
        const char* p = text;
        if (*p == '+') ++p;
        if (*p) {
            uint64_t v = 0;
            bool ok = true;
            for (; *p; ++p) {
                if (*p < '0' || *p > '9') {
                    ok = false;
                    break;
                }
                // Stops growing once it reaches 640, so long input can't overflow: "100000" stays
                // at 1000 and is then limited to 64.
                if (v < kMaxPoolThreads * 10) v = v * 10 + uint64_t(*p - '0');
            }
            if (ok) parsed = v;
        }
    }
    uint64_t n;
    if (parsed) {
        n = *parsed;
    } else {
        unsigned hw = std::thread::hardware_concurrency();
        n = hw == 0 ? 1 : hw;
    }
    return n > kMaxPoolThreads ? kMaxPoolThreads : n;
}

uint64_t pool_thread_count() { return parse_thread_count(std::getenv("RECOMP_THREADS")); }

}  // namespace recomp
