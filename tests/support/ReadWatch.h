#pragma once

#include <functional>
#include <string>
#include <thread>

// Runs an action each time a file is read, while the read waits for it: what the action writes is there before
// the reader gets its data, as when another program writes a file in the middle of its copy. Watching needs
// root (fanotify): where it is refused, watching() is false and problem() says why.
class ReadWatch {
public:
    ReadWatch(const std::string& path, std::function<void()> onRead);
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    ~ReadWatch();

    bool watching() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    void answerReads();

    std::function<void()> onRead;
    int notifications = -1;
    int stopRequest = -1;
    std::string problem_;
    std::thread answering;
};
