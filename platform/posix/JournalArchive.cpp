#include "platform/JournalArchive.h"
#include "platform/posix/XdgFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs started in the same second beyond this many keep no file.
constexpr int maximumSuffix = 999;

// Missing folders are created private, as the XDG Base Directory rules ask.
bool makeFolderChain(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        if (mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

bool isRunFileName(const std::string& name)
{
    static const std::regex runFileName(R"(\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}(_\d{3})?\.txt)");
    return std::regex_match(name, runFileName);
}

} // namespace

JournalArchive::JournalArchive(SyncUserInterface& front, std::string folder, std::function<std::time_t()> now)
    : front(front)
    , folder(std::move(folder))
    , now(std::move(now))
{
}

JournalArchive::~JournalArchive()
{
    closeFile();
}

std::string JournalArchive::DefaultFolder()
{
    const std::string state = XdgFolder("XDG_STATE_HOME", ".local/state");
    return state.empty() ? state : state + "/dossaro/journal";
}

void JournalArchive::setBusyCursor(bool busy)
{
    front.setBusyCursor(busy);
}

void JournalArchive::ShowStatus(const std::string& text)
{
    front.ShowStatus(text);
    writeLine(text);
    closeFile();
}

void JournalArchive::clearJournal()
{
    front.clearJournal();
    startFile();
}

void JournalArchive::showJournal()
{
    front.showJournal();
}

void JournalArchive::JournalAdd(const JournalLine& line)
{
    front.JournalAdd(line);
    writeLine(line.text);
}

void JournalArchive::reportProgress(const PassProgress& progress)
{
    front.reportProgress(progress);
}

void JournalArchive::startFile()
{
    closeFile();
    path.clear();
    if (folder.empty() || !makeFolderChain(folder)) {
        return;
    }
    const std::time_t start = now();
    std::tm local{};
    localtime_r(&start, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &local);
    for (int suffix = 0; suffix <= maximumSuffix; ++suffix) {
        char name[48];
        std::snprintf(name, sizeof name, suffix == 0 ? "%s.txt" : "%s_%03d.txt", stamp, suffix);
        const std::string candidate = folder + "/" + name;
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return;
        }
        file = fdopen(fd, "w");
        if (file == nullptr) {
            close(fd);
            unlink(candidate.c_str());
            return;
        }
        path = candidate;
        pruneOldFiles();
        return;
    }
}

void JournalArchive::writeLine(const std::string& text)
{
    if (file != nullptr &&
        (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fputc('\n', file) == EOF)) {
        closeFile();
    }
}

void JournalArchive::closeFile()
{
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
}

// Sorted by name is sorted by start time; the run under way is kept even when a clock set back makes
// its name look older than the others.
void JournalArchive::pruneOldFiles() const
{
    const std::string current = fs::path(path).filename().string();
    std::vector<std::string> older;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name != current && isRunFileName(name) && it->symlink_status(typeError).type() == fs::file_type::regular) {
            older.push_back(std::move(name));
        }
    }
    if (older.size() < keptRuns) {
        return;
    }
    std::sort(older.begin(), older.end());
    for (auto name = older.begin(); name != older.end() - (keptRuns - 1); ++name) {
        fs::remove(folder + "/" + *name, error);
    }
}
