/*
 * Compares two files chunk by chunk at matching offsets, stopping at the first difference. It
 * reads with pread(), so the descriptors' own positions neither matter nor move.
 */
#include "platform/posix/ContentComparison.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 20;

// Fills `buffer` from `offset` unless the file ends first; returns how much it read.
std::size_t ReadChunk(int fd, std::vector<char>& buffer, off_t offset)
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // A read may return fewer bytes than asked before the end; only 0 means the end, so the
        // loop goes on until the buffer is full.
        const ssize_t got =
            pread(fd, buffer.data() + filled, buffer.size() - filled, offset + static_cast<off_t>(filled));
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowSystemError("read");
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

} // namespace

bool SameBytes(int firstFd, int secondFd)
{
    posix_fadvise(firstFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    posix_fadvise(secondFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> first(chunkSize);
    std::vector<char> second(chunkSize);
    for (off_t offset = 0;; offset += static_cast<off_t>(chunkSize)) {
        const std::size_t firstRead = ReadChunk(firstFd, first, offset);
        const std::size_t secondRead = ReadChunk(secondFd, second, offset);
        if (firstRead != secondRead || std::memcmp(first.data(), second.data(), firstRead) != 0) {
            return false;
        }
        // A short chunk is the end of both files. Files of exactly one chunk take a second round,
        // which reads 0 bytes from each and returns true here.
        if (firstRead < chunkSize) {
            return true;
        }
    }
}
