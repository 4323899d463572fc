/*
 * Keeps a chain of paired source and target folder handles, from the two tops down to one folder,
 * and moves it through a tree by opening only the part that differs. moveTo cuts the chain back to
 * the names shared with the new path and extends it through enter, which records open errors
 * instead of throwing them. createTarget fills in missing target handles from the outside in. The
 * first step stands for the tops and is never dropped, so steps always has a front and a back.
 */
#include "engine/FolderRoad.h"
#include "engine/LinkNotFollowed.h"

#include <cerrno>
#include <system_error>

FolderRoad::FolderRoad(FileServices& files, FolderHandle sourceTop, FolderHandle targetTop, std::string targetText)
    : files(files)
    , targetTopText(std::move(targetText))
{
    // Taken before sourceTop is moved into the step, while the handle can still tell whether the
    // top was opened.
    const int sourceError = sourceTop ? 0 : ENOENT;
    steps.push_back({{}, std::move(sourceTop), sourceError, std::move(targetTop)});
}

void FolderRoad::moveTo(std::string_view relative)
{
    std::vector<std::string_view> names;
    for (std::size_t begin = 0; begin < relative.size();) {
        // The closing separator of each name is what ends this loop: for "a/b/", begin goes 0, 2,
        // 4 and stops at the size.
        const std::size_t end = relative.find(files.separator(), begin);
        names.push_back(relative.substr(begin, end - begin));
        begin = end + 1;
    }
    std::size_t shared = 0;
    while (shared < names.size() && shared + 1 < steps.size() && steps[shared + 1].name == names[shared]) {
        ++shared;
    }
    // Going from a/b/ to a/c/ keeps the top and a, and opens only c. A kept step also keeps its
    // failed open, which is not tried again here.
    steps.resize(shared + 1);
    for (std::size_t index = shared; index < names.size(); ++index) {
        enter(std::string(names[index]));
    }
}

void FolderRoad::enter(const std::string& name)
{
    const Step& parent = steps.back();
    // Without an open parent the step inherits the parent's error, so sourceError() gives the
    // reason of the outermost folder that failed.
    Step step{name, nullptr, parent.sourceError, nullptr};
    if (parent.source) {
        try {
            step.source = files.openSubfolder(parent.source, name);
            step.sourceError = step.source ? 0 : ENOENT;
        } catch (const std::system_error& error) {
            step.sourceError = error.code().value();
        }
    }
    try {
        step.target = files.openSubfolder(parent.target, name);
    } catch (const std::system_error& error) {
        step.targetError = error.code().value();
    }
    // parent refers into steps, and push_back may move its elements: do not use parent after this.
    steps.push_back(std::move(step));
}

std::size_t FolderRoad::createTarget()
{
    std::size_t count = 0;
    std::size_t index = 0;
    while (index + 1 < steps.size() && steps[index + 1].target) {
        ++index;
    }
    if (!steps.front().target) {
        try {
            steps.front().target = files.createFolderPath(targetTopText, steps.front().source);
        } catch (const std::system_error& error) {
            throw FolderNotMade(targetTopText, error.code(), false);
        }
        // The top counts in the result but is not entered in made, so removeEmptyMadeFolders
        // leaves it standing.
        ++count;
    }
    for (++index; index < steps.size(); ++index) {
        Step& step = steps[index];
        if (step.target) {
            continue;
        }
        // Something other than a folder stands there (ENOTDIR), or a link (ELOOP): making the folder says
        // what, and names another user's link.
        if (step.targetError != 0 && step.targetError != ENOTDIR && step.targetError != ELOOP) {
            throw FolderNotMade(textUpTo(index), {step.targetError, std::generic_category()}, true);
        }
        try {
            // The parent's target is set by now: it was open already, or the previous round or the
            // block above made it.
            step.target = files.createSubfolder(steps[index - 1].target, step.name, step.source);
        } catch (const LinkNotFollowed&) {
            std::string link = textUpTo(index);
            link.pop_back();
            throw LinkNotFollowed(link);
        } catch (const std::system_error& error) {
            throw FolderNotMade(textUpTo(index), error.code(), false);
        }
        std::vector<std::string>& names = made.emplace_back();
        for (std::size_t below = 1; below <= index; ++below) {
            names.push_back(steps[below].name);
        }
        ++count;
    }
    return count;
}

void FolderRoad::removeEmptyMadeFolders() noexcept
{
    // Backwards, because createTarget records an outer folder before the one inside it, and the
    // outer one can be empty only once the inner one is gone.
    for (auto names = made.rbegin(); names != made.rend(); ++names) {
        try {
            FolderHandle parent = targetTop();
            for (std::size_t index = 0; parent && index + 1 < names->size(); ++index) {
                parent = files.openSubfolder(parent, (*names)[index]);
            }
            if (parent) {
                files.removeEmptyFolder(parent, names->back());
            }
        } catch (const std::system_error&) {
            // Gone or changed meanwhile: not this run's to tidy any more.
        }
    }
    made.clear();
}

const FolderHandle& FolderRoad::stagingTop() const
{
    // target() must not be null here, so the target folder has to exist or createTarget has to
    // have succeeded. The reference returned points into steps and lasts until the next moveTo.
    const FileSystemId fileSystem = target()->id.fileSystem;
    for (const Step& step : steps) {
        if (step.target && step.target->id.fileSystem == fileSystem) {
            return step.target;
        }
    }
    return target();
}

std::string FolderRoad::targetText() const
{
    return textUpTo(steps.size() - 1);
}

std::string FolderRoad::textUpTo(std::size_t last) const
{
    std::string text = targetTopText;
    for (std::size_t index = 1; index <= last; ++index) {
        text.append(steps[index].name).push_back(files.separator());
    }
    return text;
}
