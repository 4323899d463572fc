/*
 * Runs a command as a child process, its standard output on a pipe and its standard error in a
 * file, and lets a test read, signal and await it. The constructor either leaves a running child
 * with an open pipe or throws. `status` stays empty until waitpid has collected the child, in
 * runsAfter or wait; from then on it holds the answer, and the system is not asked again. The
 * destructor relies on it to know whether a child is still to be ended.
 */
#include "tests/cli/CliProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// Names are compared with their '=': adding "TZ=UTC" drops an inherited "TZ=Europe/Paris" but
// keeps "TZDIR=/x".
std::vector<std::string> environmentWith(const std::vector<std::string>& variables)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& added : variables) {
            replaced = replaced || added.starts_with(name);
        }
        if (!replaced) {
            environment.push_back(variable);
        }
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    return environment;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive them and stay
// unchanged. The null ends the list, as posix_spawn expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

int shellStatus(int status)
{
    // As a shell tells it: exit code 3 gives 3, an end by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

struct CliProcess::Running {
    pid_t pid = -1;
    std::FILE* output = nullptr;
};

CliProcess::CliProcess(const std::vector<std::string>& command, const std::vector<std::string>& variables,
                       std::string errorFile)
    : running(std::make_unique<Running>())
    , errorFile(std::move(errorFile))
{
    int ends[2];
    // O_CLOEXEC keeps both ends out of the child, except for the copy that dup2 makes as its
    // standard output. With a read end of its own, the child would never notice that the reader
    // had gone.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, this->errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // A test runner may have left some of them ignored, which the child would inherit.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaddset(&defaults, number);
    }
    // Blocked signals are inherited too: with an empty mask the child receives what signal()
    // sends.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags posix_spawn ignores the two sets given above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = environmentWith(variables);
    // Both pointer arrays are temporaries that live until the call returns. The program is taken
    // as a path, without a search in PATH, and the error comes back as the result, not in errno.
    const int error = posix_spawn(&running->pid, arguments[0].c_str(), &actions, &attributes,
                                  pointersTo(arguments).data(), pointersTo(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child must hold the last write end, or readLine would never see the end of the output.
    close(ends[1]);
    if (error != 0) {
        // The destructor does not run when the constructor throws, so the read end is closed here.
        close(ends[0]);
        throw std::runtime_error("posix_spawn failed");
    }
    running->output = fdopen(ends[0], "r");
}

CliProcess::~CliProcess()
{
    // SIGKILL cannot be caught, so the wait ends, and it leaves no zombie behind.
    if (!status) {
        kill(running->pid, SIGKILL);
        wait();
    }
    closeOutput();
}

void CliProcess::shrinkOutputPipe(int bytes)
{
    fcntl(fileno(running->output), F_SETPIPE_SZ, bytes);
}

int CliProcess::unreadBytes() const
{
    // Counts what lies in the pipe, not what readLine has already drawn into the stream's buffer.
    // The output must still be open.
    int bytes = 0;
    ioctl(fileno(running->output), FIONREAD, &bytes);
    return bytes;
}

std::optional<std::string> CliProcess::readLine()
{
    // A null line makes getline allocate the buffer, which is to be freed even when it reads
    // nothing.
    char* line = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = getline(&line, &capacity, running->output);
    std::optional<std::string> text;
    if (length > 0) {
        // An empty line gives an empty string, the end of the output gives nullopt. A last line
        // without '\n' is returned whole.
        text.emplace(line, line[length - 1] == '\n' ? length - 1 : length);
    }
    std::free(line);
    return text;
}

// May be called twice. A child that writes afterwards gets SIGPIPE, whose default action the
// constructor restored.
void CliProcess::closeOutput()
{
    if (running->output != nullptr) {
        std::fclose(running->output);
        running->output = nullptr;
    }
}

bool CliProcess::signal(int number) const
{
    return kill(running->pid, number) == 0;
}

// Asks every 10 ms, and at least once before looking at the deadline: with 0 seconds, a child that
// has already ended still gives false.
bool CliProcess::runsAfter(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!status) {
        int raw = 0;
        if (waitpid(running->pid, &raw, WNOHANG) == running->pid) {
            // This waitpid has collected the child, so its status must be kept: wait() could not
            // get it a second time.
            status = shellStatus(raw);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return false;
}

int CliProcess::wait()
{
    if (!status) {
        int raw = 0;
        waitpid(running->pid, &raw, 0);
        status = shellStatus(raw);
    }
    return *status;
}

std::string CliProcess::errorOutput() const
{
    std::ostringstream text;
    // A missing or empty file gives an empty string.
    text << std::ifstream(errorFile).rdbuf();
    return text.str();
}
