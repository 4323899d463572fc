#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A few threads that run what they are given, first come first served.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Lets the threads finish what they are doing; what was not started is dropped.
    ~WorkerPool();

    template <typename Work> auto submit(Work work) -> std::future<decltype(work())>
    {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto result = task->get_future();
        {
            const std::lock_guard lock(mutex);
            queue.emplace_back([task] { (*task)(); });
        }
        ready.notify_one();
        return result;
    }

private:
    void work();

    // A plain condition variable and flag: libstdc++ 12's stop_token can miss a wake-up where there is
    // no futex (Windows), and a pool being destroyed then waits for ever.
    std::mutex mutex;
    std::condition_variable ready;
    bool stopping = false;
    std::deque<std::function<void()>> queue;
    std::vector<std::thread> threads;
};
