#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A real companion process, its standard output on a pipe read line by line and its standard error in
// a file, started with the stop signals at their defaults and the given variables added to the
// environment ("NAME=value"). On Windows it shares the console of the tests.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& command, const std::vector<std::string>& variables,
               std::string errorFile);
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess();

#ifndef _WIN32
    // Makes the pipe hold only about this many bytes, so that a writer that is not read blocks soon.
    void shrinkOutputPipe(int bytes);
    // Bytes written and not read yet.
    int unreadBytes() const;
#endif
    // The next line, without its '\n'; nothing at the end of the output.
    std::optional<std::string> readLine();
    std::string readRest();
    // Closes the reading end: the next write of the process fails.
    void closeOutput();

    // Whether the signal could be sent. On Windows SIGINT is a Ctrl+C and SIGBREAK a Ctrl+Break on the
    // console the tests share with it, which the tests themselves ignore from then on.
    bool signal(int number) const;
    // Whether it is still running, waiting at most `seconds` for it to end.
    bool runsAfter(double seconds);
    // Its exit status, or 128 + the signal that ended it, as a shell reports it.
    int wait();
    std::string errorOutput() const;

private:
    struct Running; // the system's handles of the process and of the pipe's reading end
    std::unique_ptr<Running> running;
    std::string errorFile;
    std::optional<int> status;
};

// The lines of a kept journal as the companion printed them: their texts, without the heading, the folders
// and the summary.
std::string PrintedLinesOf(const std::string& keptJournal);
