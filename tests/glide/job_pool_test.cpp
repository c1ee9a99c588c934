/*
 * Checks that a job pool runs one callback on its workers and the calling thread together, and
 * that the run ends after they have finished. The callbacks get their shared state through a void
 * pointer and guard it with a mutex: one records which threads came, the other drains a list. The
 * last test covers how a thread count is read and bounded.
 */
#include "host/pool/job_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace recomp {
namespace {

struct Record {
    std::mutex mutex;
    std::vector<std::thread::id> callers;
};

void record_caller(void* data) {
    auto* r = static_cast<Record*>(data);
    std::lock_guard lock(r->mutex);
    r->callers.push_back(std::this_thread::get_id());
}

TEST(JobPool, NoWorkersRunsInline) {
    for (uint64_t n : {0, 1}) {
        JobPool pool = job_pool_new(n);
        EXPECT_EQ(pool.workers, 0u);
        Record r;
        job_pool_run(pool, &r, record_caller);
        ASSERT_EQ(r.callers.size(), 1u);
        EXPECT_EQ(r.callers[0], std::this_thread::get_id());
    }
}

TEST(JobPool, EveryParticipantRunsEachJobOnce) {
    JobPool pool = job_pool_new(4);
    EXPECT_EQ(pool.workers, 3u);
    for (int round = 0; round < 50; ++round) {
        // The record lives on this stack for one round, so job_pool_run must not return while a
        // worker can still touch it. Both sizes being 4 means three workers plus the caller, none
        // of them twice.
        Record r;
        job_pool_run(pool, &r, record_caller);
        ASSERT_EQ(r.callers.size(), 4u);
        EXPECT_EQ(std::set<std::thread::id>(r.callers.begin(), r.callers.end()).size(), 4u);
    }
}

struct WorkList {
    std::mutex mutex;
    std::vector<int> items;
    std::atomic<int> done{0};
};

void take_items(void* data) {
    auto* w = static_cast<WorkList*>(data);
    for (;;) {
        {
            // The empty check and the pop share one lock, since pop_back on an empty vector is
            // undefined. The count is raised after unlocking, so done has to be atomic.
            std::lock_guard lock(w->mutex);
            if (w->items.empty()) return;
            w->items.pop_back();
        }
        w->done++;
    }
}

TEST(JobPool, WorkListsAreSharedAndEmptyListsReturn) {
    JobPool pool = job_pool_new(8);
    WorkList empty;
    job_pool_run(pool, &empty, take_items);
    EXPECT_EQ(empty.done, 0);
    WorkList full;
    full.items.assign(1000, 1);
    job_pool_run(pool, &full, take_items);
    EXPECT_EQ(full.done, 1000);
}

TEST(JobPool, ThreadCountsAreBounded) {
    EXPECT_EQ(parse_thread_count("0"), 0u);
    EXPECT_EQ(parse_thread_count("1"), 1u);
    EXPECT_EQ(parse_thread_count("+6"), 6u);
    EXPECT_EQ(parse_thread_count("100000"), kMaxPoolThreads);
    EXPECT_EQ(parse_thread_count("99999999999999999999999"), kMaxPoolThreads);
    // hardware_concurrency may return 0, hence the floor of one. Missing or malformed text falls
    // back to this count, while a number too large to hold is capped instead.
    uint64_t machine = std::max<unsigned>(std::thread::hardware_concurrency(), 1u);
    machine = std::min<uint64_t>(machine, kMaxPoolThreads);
    EXPECT_EQ(parse_thread_count(nullptr), machine);
    EXPECT_EQ(parse_thread_count(""), machine);
    EXPECT_EQ(parse_thread_count("x"), machine);
    EXPECT_EQ(parse_thread_count("-2"), machine);
    EXPECT_EQ(job_pool_new(100000).workers, kMaxPoolThreads - 1);
}

}  // namespace
}  // namespace recomp
