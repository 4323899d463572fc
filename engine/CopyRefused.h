#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// A copy refused for a reason of the program's own rather than a system error; the engine words it.
class CopyRefused : public std::runtime_error {
public:
    enum class Reason {
        TargetChanged,      // the target is no longer the version the decision was made on
        SourceChanged,      // the source was written while it was copied
        LastWriteNotKept,   // the copy's last-write time could not be set
        StagedCopyReplaced, // the staged copy's name no longer stands for the file this run wrote
        VersionNotKept,     // the version to be replaced could not be kept; `detail` says why
    };

    explicit CopyRefused(Reason reason, std::string detail = {})
        : std::runtime_error("copy refused")
        , why(reason)
        , detailText(std::move(detail))
    {
    }

    Reason reason() const { return why; }
    // The system's own words, for VersionNotKept.
    const std::string& detail() const { return detailText; }

private:
    Reason why;
    std::string detailText;
};
