// The pieces of one pool job, which its participants take one at a time (the last one first) until none is
// left.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace recomp {

template <typename T>
class WorkList {
public:
    explicit WorkList(std::vector<T> items) : items_(std::move(items)) {}

    // The next piece into 'out'; false when none is left.
    bool take(T& out) {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        out = items_.back();
        items_.pop_back();
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<T> items_;
};

}  // namespace recomp
