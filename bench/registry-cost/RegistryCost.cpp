// Prints what holding a folder for a run costs when the run registry holds thousands of files of the
// registrations' names that are none: garbage, forged entries that must be checked up to the process
// they name, a FIFO. Everything happens in a tmpfs over the registry, in a mount namespace of its own.
#include "platform/RunEntry.h"
#include "platform/linux/LinuxFileServices.h"
#include "platform/linux/RunRegistry.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uid_t nobody = 65534;
// Locked files are read in full; this process keeps them open, within its limit of descriptors.
constexpr int lockedJunk = 500;

// A file of the registry, another user's so that the runs measured never remove it.
void AddJunk(const std::string& registry, int index, const std::string& text, bool locked)
{
    const std::string name = registry + "/dossaro-run-junk-" + std::to_string(index);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        fchown(fd, nobody, nobody) != 0 || (locked && flock(fd, LOCK_EX) != 0)) {
        std::perror(name.c_str());
        std::exit(1);
    }
    if (!locked) {
        close(fd);
    }
}

// Junk up to `count` files: half of the locked ones are forged entries naming "/" and this process,
// whose file is another user's, which only the check of their process turns down.
void FillTo(const std::string& registry, int& made, int count)
{
    struct stat root {};
    stat("/", &root);
    const std::string forged =
        RunEntry{true, "/", static_cast<std::uint64_t>(getpid()), 1, {{{root.st_dev}, root.st_ino}}}.text();
    for (; made < count; ++made) {
        const bool locked = made < lockedJunk;
        AddJunk(registry, made, locked && made % 2 == 0 ? forged : "not a registration\n", locked);
    }
}

// The median time, in milliseconds, to hold the folder `folder` and let it go.
double MedianHold(const std::string& folder)
{
    LinuxFileServices files;
    const FolderHandle handle = files.openFolder(folder);
    std::vector<double> times;
    for (int round = 0; round < 21; ++round) {
        const Clock::time_point start = Clock::now();
        if (!files.holdFolder(handle, true)) {
            std::fprintf(stderr, "the folder was refused: the junk counted as a run\n");
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 10, times.end());
    return times[10];
}

} // namespace

int main()
{
    const std::string registry = RunRegistry().location();
    if (geteuid() != 0 || registry.empty() || registry == "/tmp") {
        std::fprintf(stderr, "needs root and a registry other than /tmp (here: '%s')\n", registry.c_str());
        return 1;
    }
    char folder[] = "/tmp/dossaro-registry-cost-XXXXXX";
    if (mkdtemp(folder) == nullptr || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", registry.c_str(), "tmpfs", 0, "mode=1777,size=256m") != 0) {
        std::perror("a registry of its own");
        return 1;
    }
    mkfifo((registry + "/dossaro-run-fifo").c_str(), 0666);
    std::printf("%-12s %-14s %s\n", "junk files", "hold (ms)", "per junk file (us)");
    int made = 0;
    for (const int count : {0, 1000, 10000, 50000}) {
        FillTo(registry, made, count);
        const double milliseconds = MedianHold(folder);
        std::printf("%-12d %-14.3f %.2f\n", count, milliseconds, count > 0 ? milliseconds * 1000 / count : 0.0);
    }
    rmdir(folder);
    return 0;
}
