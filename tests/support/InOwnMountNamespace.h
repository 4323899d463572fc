#pragma once

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// Runs `body` as root in a child process with a mount namespace of its own and a fresh tmpfs over `at`
// (mounted with `options`), so that nothing of the machine changes; the child's failures fail the test, and
// where no such tmpfs can be mounted the test is skipped.
template <typename Body> void InOwnMountNamespace(const std::string& at, const std::string& options, Body body)
{
    constexpr int cannotMount = 77;
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            _exit(cannotMount);
        }
        body();
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannotMount) {
        GTEST_SKIP() << "no tmpfs can be mounted in a mount namespace of the test's own (root is needed)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}
