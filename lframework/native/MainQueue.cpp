#include "native/MainQueue.h"

#include <deque>
#include <mutex>
#include <utility>

namespace LNative {
namespace {
// Neither is ever destroyed: a worker still running while the process
// exits may post its answer after static objects are gone.
std::mutex& queueMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::deque<std::function<void()>>& queue() {
    static auto* q = new std::deque<std::function<void()>>;
    return *q;
}
}  // namespace

void MainQueue::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(task));
}

size_t MainQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        batch.swap(queue());
    }
    size_t n = 0;
    for (auto& task : batch) {
        task();
        ++n;
    }
    return n;
}

size_t MainQueue::pending() {
    std::lock_guard<std::mutex> lock(queueMutex());
    return queue().size();
}

void MainQueue::clear() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(queueMutex());
    dropped.swap(queue());
}

}  // namespace LNative
