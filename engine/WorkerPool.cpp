#include "engine/WorkerPool.h"

WorkerPool::WorkerPool(std::size_t count)
{
    for (std::size_t index = 0; index < count; ++index) {
        threads.emplace_back([this](std::stop_token stop) { work(stop); });
    }
}

WorkerPool::~WorkerPool()
{
    for (std::jthread& thread : threads) {
        thread.request_stop();
    }
    ready.notify_all();
}

void WorkerPool::work(std::stop_token stop)
{
    std::unique_lock lock(mutex);
    while (ready.wait(lock, stop, [&] { return !queue.empty(); })) {
        const std::function<void()> job = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
