#include "engine/CopyDecision.h"
#include "engine/TimeComparison.h"

#include <cerrno>

CopyDecision DecideCopy(const FileTime& sourceLastWrite, const FileInfo& target)
{
    switch (target.kind) {
    case FileInfo::Kind::Absent:
        return {CopyDecision::Action::Copy};
    case FileInfo::Kind::RegularFile:
        return {IsStrictlyEarlier(target.lastWrite, sourceLastWrite) ? CopyDecision::Action::Replace
                                                                     : CopyDecision::Action::Leave};
    case FileInfo::Kind::Folder:
        return {CopyDecision::Action::Refuse, EISDIR};
    case FileInfo::Kind::Other:
        break;
    }
    // A FIFO, a socket, a device or a dangling link is someone's.
    return {CopyDecision::Action::Refuse, EEXIST};
}
