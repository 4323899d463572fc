/*
 * Runs a command as a child process on Windows, through three handles it inherits: NUL as input, a
 * pipe as output and a file for errors. readLine gathers the pipe's bytes in `unread` and cuts
 * them into lines there. The process handle stays open until the destructor, since waiting and the
 * exit code need it. `status` is empty until wait has read that code, and later calls answer from
 * it.
 */
#include "tests/cli/CliProcess.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

#include <csignal>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

// One argument as CommandLineToArgvW reads it back: backslashes count only before a quote.
std::wstring quoted(const std::wstring& argument)
{
    // Quoted whatever it holds, so an empty argument or one with spaces stays a single argument.
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the backslashes are doubled and one more escapes the quote: a\"b becomes
        // a\\\"b. Elsewhere they stay as they are.
        text.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(character);
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

// The tests' environment with `variables` set, as CreateProcessW takes it; names ignore case on Windows.
std::wstring environmentWith(const std::vector<std::string>& variables)
{
    std::vector<std::wstring> added;
    for (const std::string& variable : variables) {
        added.push_back(Utf16(variable));
    }
    std::wstring block;
    const LPWCH current = GetEnvironmentStringsW();
    // The block is a row of null-terminated strings, ended by an empty one.
    for (const wchar_t* entry = current; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        // Hidden ones ("=C:=C:\…") start with '='.
        const std::size_t nameEnd = std::wstring_view(entry).find(L'=', 1) + 1;
        bool replaced = false;
        for (const std::wstring& variable : added) {
            replaced = replaced || (variable.size() >= nameEnd && _wcsnicmp(variable.c_str(), entry, nameEnd) == 0);
        }
        if (!replaced) {
            block.append(entry).push_back(L'\0');
        }
    }
    FreeEnvironmentStringsW(current);
    for (const std::wstring& variable : added) {
        block.append(variable).push_back(L'\0');
    }
    // One more null, after that of the last entry, ends the block.
    block.push_back(L'\0');
    return block;
}

// Hands back the handle it got, so that it can wrap the call that opens a file; a failed
// CreateFileW ends here as an exception.
HANDLE inheritable(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE || !SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        throw std::runtime_error("cannot hand a file to the companion");
    }
    return handle;
}

// The console's stop events reach every process on it: the tests go on.
BOOL WINAPI keepRunning(DWORD event)
{
    // TRUE tells the system that the event is dealt with, so its default handler does not end the
    // tests. Other events go on to the next handler.
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

} // namespace

struct CliProcess::Running {
    HANDLE process = nullptr;
    HANDLE output = nullptr;
    // Bytes read from the pipe but not yet returned: possibly several lines, or part of one.
    std::string unread;
};

CliProcess::CliProcess(const std::vector<std::string>& command, const std::vector<std::string>& variables,
                       std::string errorFile)
    : running(std::make_unique<Running>())
    , errorFile(std::move(errorFile))
{
    HANDLE writeEnd = nullptr;
    // Without security attributes neither end is inheritable. Only the write end is made so below;
    // the read end stays with the tests.
    if (!CreatePipe(&running->output, &writeEnd, nullptr, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    const HANDLE input = inheritable(
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    const HANDLE error =
        inheritable(CreateFileW(LongPath(this->errorFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = inheritable(writeEnd);
    startup.hStdError = error;

    std::wstring commandLine;
    for (const std::string& argument : command) {
        commandLine += (commandLine.empty() ? L"" : L" ") + quoted(Utf16(argument));
    }
    std::wstring environment = environmentWith(variables);
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, hence the modifiable buffer. TRUE lets the
    // child inherit the handles, and the flag announces a UTF-16 environment.
    const bool ok = CreateProcessW(Utf16(command[0]).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &started);
    CloseHandle(input);
    CloseHandle(error);
    // The child has its own copy. If this one stayed open, ReadFile would not report the end of
    // the output.
    CloseHandle(writeEnd);
    if (!ok) {
        // The destructor does not run after a throw here.
        CloseHandle(running->output);
        throw std::runtime_error("CreateProcessW failed for " + command[0]);
    }
    CloseHandle(started.hThread);
    running->process = started.hProcess;
}

CliProcess::~CliProcess()
{
    if (!status) {
        TerminateProcess(running->process, 1);
        // TerminateProcess does not wait for the end; the handle is closed only after this.
        wait();
    }
    closeOutput();
    CloseHandle(running->process);
}

std::optional<std::string> CliProcess::readLine()
{
    for (;;) {
        // Lines already gathered come first: after "a\nb\nc", two calls return a and b without
        // reading, and c waits for its '\n' or the end of the pipe.
        if (const std::size_t end = running->unread.find('\n'); end != std::string::npos) {
            std::string line = running->unread.substr(0, end);
            running->unread.erase(0, end + 1);
            return line;
        }
        char buffer[4096];
        DWORD read = 0;
        // A closed output is noticed only here, so lines gathered before closeOutput are still
        // returned. ReadFile fails once no write end is left.
        if (running->output == nullptr || !ReadFile(running->output, buffer, sizeof buffer, &read, nullptr) ||
            read == 0) {
            break;
        }
        running->unread.append(buffer, read);
    }
    if (running->unread.empty()) {
        return std::nullopt;
    }
    // The rest without '\n' is returned once as the last line; emptying it makes the next call
    // return nullopt.
    return std::exchange(running->unread, {});
}

void CliProcess::closeOutput()
{
    if (running->output != nullptr) {
        CloseHandle(running->output);
        running->output = nullptr;
    }
}

bool CliProcess::signal(int number) const
{
    // Static, so the handler is set once, before the first event goes out: group 0 sends it to
    // every process on the console, the tests included.
    static const bool handlerSet = SetConsoleCtrlHandler(keepRunning, TRUE);
    return handlerSet && GenerateConsoleCtrlEvent(number == SIGBREAK ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0);
}

bool CliProcess::runsAfter(double seconds)
{
    if (!status) {
        // Milliseconds, the rest cut off: 0.25 gives 250.
        if (WaitForSingleObject(running->process, static_cast<DWORD>(seconds * 1000)) == WAIT_TIMEOUT) {
            return true;
        }
        wait();
    }
    return false;
}

int CliProcess::wait()
{
    if (!status) {
        WaitForSingleObject(running->process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(running->process, &code);
        status = static_cast<int>(code);
    }
    return *status;
}

std::string CliProcess::errorOutput() const
{
    std::ostringstream text;
    // The name is UTF-8; a path made from a plain string would read it in the active code page.
    // Binary mode keeps line ends as they were written.
    text << std::ifstream(std::filesystem::path(std::u8string(errorFile.begin(), errorFile.end())), std::ios::binary)
                .rdbuf();
    return text.str();
}
