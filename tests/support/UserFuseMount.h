#pragma once

#include <sys/types.h>

#include <string>

// How testfs serves a mount: read-only unless `writable` (nobody must then be able to write the backing
// folder). With `vanishAtRename`, its program kills itself as it is asked for that rename, before making it,
// as a drive unplugged: it then serves one call at a time, so that every call before is answered.
struct TestfsServing {
    bool writable = false;
    unsigned vanishAtRename = 0;
};

// A folder shown at a mount point through testfs, whose every entry claims to belong to `claimedOwner`, as
// a user's FUSE program may say: the mount is the user nobody's (its "user_id=" says so), open to everyone
// (allow_other), and its program runs as nobody. Unmounted when the object goes. Where it cannot be mounted
// (root is needed), mounted() is false and problem() says why.
class UserFuseMount {
public:
    UserFuseMount(const std::string& backing, const std::string& mountPoint, uid_t claimedOwner,
                  TestfsServing serving = {});
    UserFuseMount(const UserFuseMount&) = delete;
    UserFuseMount& operator=(const UserFuseMount&) = delete;
    ~UserFuseMount();

    bool mounted() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    std::string mountPoint;
    std::string problem_;
    pid_t server = -1;
};
