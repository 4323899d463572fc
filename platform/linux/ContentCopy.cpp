/*
 * Two ways to copy content between open files, both moving the files' own offsets. A caller can
 * try CopyInKernel() first and turn to CopyThroughBuffer() when it returns false, because the
 * offsets have not moved by then. Other failures are thrown as system errors.
 */
#include "platform/linux/ContentCopy.h"
#include "platform/posix/SystemError.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

void WriteAll(int to, const char* data, std::size_t size)
{
    // write() may take less than it is given, so the rest is offered again until nothing is left.
    while (size > 0) {
        const ssize_t written = write(to, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowSystemError("write");
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

// Stops once `size` bytes are copied: asking again only to hear of the end costs a call per file.
bool CopyInKernel(int from, int to, std::uint64_t size)
{
    std::uint64_t total = 0;
    for (;;) {
        const std::uint64_t chunk = std::uint64_t{1} << 30;
        // The subtraction cannot wrap, as the loop returns once total reaches size. A size of 2.5
        // GiB is asked for as 1, 1 and 0.5 GiB.
        const auto wanted = static_cast<std::size_t>(size > 0 ? std::min(chunk, size - total) : chunk);
        const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, wanted, 0);
        if (copied > 0) {
            total += static_cast<std::uint64_t>(copied);
            if (size > 0 && total >= size) {
                return true;
            }
        } else if (copied == 0) {
            // The source ended, perhaps before `size` bytes: a file that shrank meanwhile still
            // counts as copied.
            return true;
        } else if (errno != EINTR) {
            const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
            // Only before the first byte can the caller start over another way. Later the offsets
            // have moved, and a false would break the promise that nothing was copied, so the same
            // errors are thrown.
            if (unsupported && total == 0) {
                return false;
            }
            ThrowSystemError("copy_file_range");
        }
    }
}

void CopyThroughBuffer(int from, int to, std::uint64_t length)
{
    std::vector<char> buffer(std::size_t{1} << 20);
    std::uint64_t total = 0;
    // With a length of 0 only the end of the source ends the loop.
    while (length == 0 || total < length) {
        const std::uint64_t wanted =
            length == 0 ? buffer.size() : std::min<std::uint64_t>(buffer.size(), length - total);
        const ssize_t got = read(from, buffer.data(), wanted);
        if (got == 0) {
            return;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowSystemError("read");
        }
        WriteAll(to, buffer.data(), static_cast<std::size_t>(got));
        total += static_cast<std::uint64_t>(got);
    }
}
