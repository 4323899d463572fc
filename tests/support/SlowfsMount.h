#pragma once

#include <string>

// A folder shown at a mount point through slowfs, a pass-through FUSE file system, for one test; unmounted
// when the object goes. Two mounts of one folder stand for two computers sharing it: neither sees the other's
// locks, and both resolve names by path. Where FUSE cannot mount, mounted() is false and problem() says why.
class SlowfsMount {
public:
    SlowfsMount(const std::string& backing, const std::string& mountPoint);
    SlowfsMount(const SlowfsMount&) = delete;
    SlowfsMount& operator=(const SlowfsMount&) = delete;
    ~SlowfsMount();

    bool mounted() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    std::string mountPoint;
    std::string problem_;
};
