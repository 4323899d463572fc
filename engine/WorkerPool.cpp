/*
 * Threads started by the constructor loop in work(), taking jobs from the front of a shared queue
 * until the destructor sets stopping and joins them.
 */
#include "engine/WorkerPool.h"

WorkerPool::WorkerPool(std::size_t count)
{
    for (std::size_t index = 0; index < count; ++index) {
        threads.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    ready.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void WorkerPool::work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        ready.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) {
            return;
        }
        const std::function<void()> job = std::move(queue.front());
        queue.pop_front();
        // Unlocked while the job runs, so that submit() and the other threads can reach the queue.
        lock.unlock();
        job();
        lock.lock();
    }
}
