#pragma once

#include "engine/FileServices.h"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// A target folder that could not be made, or that stands there but could not be opened.
class FolderNotMade : public std::system_error {
public:
    FolderNotMade(std::string folder, std::error_code error, bool exists)
        : std::system_error(error)
        , folderText(std::move(folder))
        , standing(exists)
    {
    }

    // As journal lines name it, ending in a separator.
    const std::string& folder() const { return folderText; }
    bool exists() const { return standing; }

private:
    std::string folderText;
    bool standing;
};

// The folders from a pass's source and target down to the folder in hand, open on both sides, so that
// every file is looked up and copied relative to its own folder: one step per file instead of one per
// path component, at any depth, and the folder in hand stays the same if it is renamed meanwhile.
class FolderRoad {
public:
    // `targetText` is the target as journal lines name it, ending in a separator.
    FolderRoad(FileServices& files, FolderHandle sourceTop, FolderHandle targetTop, std::string targetText);

    // Goes to the folder `relative` below both tops: names each ending in a separator, empty for the tops.
    void moveTo(std::string_view relative);

    // nullptr when the source folder could not be opened; sourceError() says why.
    const FolderHandle& source() const { return steps.back().source; }
    int sourceError() const { return steps.back().sourceError; }
    // nullptr while the target folder does not exist (or something else stands in its place).
    const FolderHandle& target() const { return steps.back().target; }
    const FolderHandle& targetTop() const { return steps.front().target; }
    // Creates the target folder in hand and every missing one above it, outermost first, each with the
    // permission bits of its source folder. Throws FolderNotMade for the first that cannot be made or
    // opened; a link of another user on the way is refused: LinkNotFollowed names it. Returns how many it made.
    std::size_t createTarget();
    // Removes the folders createTarget made below the target's top that are empty, innermost first.
    void removeEmptyMadeFolders() noexcept;
    // The highest folder of the road on the target's file system: where copies to it are staged.
    const FolderHandle& stagingTop() const;
    // The target folder in hand as journal lines name it, ending in a separator.
    std::string targetText() const;

private:
    struct Step {
        std::string name;
        FolderHandle source;
        int sourceError = 0;
        FolderHandle target;
        int targetError = 0; // why the target folder could not be opened, when it could not
    };

    void enter(const std::string& name);
    // The target folder of step `last` as journal lines name it.
    std::string textUpTo(std::size_t last) const;

    FileServices& files;
    std::string targetTopText;
    std::vector<Step> steps;
    // The folders createTarget made, by their names below the target's top: a pass may make more folders
    // than it may keep open.
    std::vector<std::vector<std::string>> made;
};
