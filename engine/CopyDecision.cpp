/*
 * Turns what stands at the target's name into one action; the times and sizes matter only when
 * that is a regular file.
 */
#include "engine/CopyDecision.h"
#include "engine/TimeComparison.h"

#include <cerrno>

CopyDecision DecideCopy(const FileTime& sourceLastWrite, std::uint64_t sourceSize, const FileInfo& target,
                        bool aSideKeepsLocalTime)
{
    switch (target.kind) {
    case FileInfo::Kind::Absent:
        return {CopyDecision::Action::Copy};
    case FileInfo::Kind::RegularFile:
        // Times within one two-second step count as equal: a target at 10 s is left for a source
        // at 11 s, while 11 s against 12 s goes on.
        if (!IsStrictlyEarlier(target.lastWrite, sourceLastWrite)) {
            return {CopyDecision::Action::Leave};
        }
        return {aSideKeepsLocalTime && target.size == sourceSize && IsOneHourApart(target.lastWrite, sourceLastWrite)
                    ? CopyDecision::Action::CompareContents
                    : CopyDecision::Action::Replace};
    case FileInfo::Kind::Folder:
        return {CopyDecision::Action::Refuse, EISDIR};
    case FileInfo::Kind::Other:
        break;
    }
    // A FIFO, a socket, a device or a dangling link is someone's.
    return {CopyDecision::Action::Refuse, EEXIST};
}
