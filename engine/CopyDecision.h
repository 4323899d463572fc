#pragma once

#include "engine/FileServices.h"

#include <cstdint>

// What a pass does with one source file, given what stands at the target's name. Every comparison of a
// source with its target is made here, so that a rule about when a target is out of date goes in once.
struct CopyDecision {
    enum class Action : std::uint8_t { Copy, Replace, CompareContents, Leave, Refuse };
    Action action;
    // Why a refusal, as an errno: EISDIR for a folder, EEXIST for anything else that is not ours to replace.
    int refusal = 0;
};

// Copy where nothing stands, Replace a regular file written in an earlier two-second step of UTC than
// the source, Leave one as new or newer; anything else is refused, never replaced. Where a side keeps
// local time (FAT), a target of the source's size exactly one hour older may only show the clocks'
// change: CompareContents, and Replace only when they differ.
CopyDecision DecideCopy(const FileTime& sourceLastWrite, std::uint64_t sourceSize, const FileInfo& target,
                        bool aSideKeepsLocalTime);
