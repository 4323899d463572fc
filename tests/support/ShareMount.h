#pragma once

#include <string>

// A folder shown at a mount point through testfs, writable, as one computer sees a network share; unmounted
// when the object goes. Two mounts of one folder stand for two computers sharing it: neither sees the other's
// locks, and both resolve names by path. The mount is the running user's own (a plain user's goes through
// fusermount3). Where FUSE cannot mount, mounted() is false and problem() says why.
class ShareMount {
public:
    // What the share does with the times a program gives its files: keeps them, or says it did and keeps none.
    enum class Times { Kept, Dropped };

    ShareMount(const std::string& backing, const std::string& mountPoint, Times times = Times::Kept);
    ShareMount(const ShareMount&) = delete;
    ShareMount& operator=(const ShareMount&) = delete;
    ~ShareMount();

    bool mounted() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    std::string mountPoint;
    std::string problem_;
};
