#pragma once

#include <sys/types.h>

#include <string>

// A folder shown at a mount point through testfs, whose every entry claims to belong to `claimedOwner`, as
// a user's FUSE program may say: the mount is the user nobody's (its "user_id=" says so), open to everyone
// (allow_other), and its program runs as nobody. Unmounted when the object goes. Where it cannot be mounted
// (root is needed), mounted() is false and problem() says why.
class UserFuseMount {
public:
    UserFuseMount(const std::string& backing, const std::string& mountPoint, uid_t claimedOwner);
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
