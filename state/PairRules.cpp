/*
 * Reads and replaces the rules text of a pair through C streams, in a file whose name PairFiles
 * derives from the two paths. A new text goes to a side file, is closed and flushed to disk, and
 * is then swapped in, so a failed write leaves the present rules untouched.
 */
#include "state/PairRules.h"
#include "platform/PrivateFiles.h"
#include "state/PairFiles.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

std::string PreviousOf(const std::string& rules)
{
    return rules.substr(0, rules.size() - std::string_view(".rules").size()) + ".previous.rules";
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::string ReadPairRules(const std::string& folder, const PairPlaces& places)
{
    const std::string path = PairFiles(folder, places).rules;
    if (!PrivateFileExists(path)) {
        return {};
    }
    std::error_code error;
    const std::unique_ptr<std::FILE, FileCloser> file(OpenPrivateFile(path, error));
    if (!file) {
        throw std::system_error(error, path);
    }
    std::string text;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
        text.append(buffer, read);
    }
    // fread gives 0 both at the end and on an error; without this test a text read in part would
    // pass for the whole.
    if (std::ferror(file.get())) {
        throw std::system_error(std::make_error_code(std::errc::io_error), path);
    }
    return text;
}

void WritePairRules(const std::string& folder, const PairPlaces& places, std::string_view text)
{
    const std::string path = PairFiles(folder, places).rules;
    if (text.empty()) {
        RemovePrivateFile(path);
        return;
    }
    const std::string written = path + ".new";
    RemovePrivateFile(written);
    std::error_code error;
    std::unique_ptr<std::FILE, FileCloser> file(CreatePrivateFile(written, error));
    if (!file) {
        throw std::system_error(error, written);
    }
    const bool complete = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Buffered bytes may be written out as late as fclose, so a full disk can show up there.
    // release() keeps FileCloser from closing the stream a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (!complete || !closed) {
        RemovePrivateFile(written);
        throw std::system_error(std::make_error_code(std::errc::io_error), written);
    }
    // Before the swap: a crash after it could otherwise leave the name on contents that never
    // reached the disk.
    FlushToDisk(written);
    ReplaceKeepingPrevious(written, path, path, PreviousOf(path));
}
