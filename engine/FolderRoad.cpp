#include "engine/FolderRoad.h"
#include "engine/LinkNotFollowed.h"

#include <cerrno>
#include <system_error>

FolderRoad::FolderRoad(FileServices& files, FolderHandle sourceTop, FolderHandle targetTop, std::string targetText)
    : files(files)
    , targetTopText(std::move(targetText))
{
    const int sourceError = sourceTop ? 0 : ENOENT;
    steps.push_back({{}, std::move(sourceTop), sourceError, std::move(targetTop)});
}

void FolderRoad::moveTo(std::string_view relative)
{
    std::vector<std::string_view> names;
    for (std::size_t begin = 0; begin < relative.size();) {
        const std::size_t end = relative.find('/', begin);
        names.push_back(relative.substr(begin, end - begin));
        begin = end + 1;
    }
    std::size_t shared = 0;
    while (shared < names.size() && shared + 1 < steps.size() && steps[shared + 1].name == names[shared]) {
        ++shared;
    }
    steps.resize(shared + 1);
    for (std::size_t index = shared; index < names.size(); ++index) {
        enter(std::string(names[index]));
    }
}

void FolderRoad::enter(const std::string& name)
{
    const Step& parent = steps.back();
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
    } catch (const std::system_error&) {
        // Something that is not a folder stands there: making the folder will say so.
    }
    steps.push_back(std::move(step));
}

void FolderRoad::createTarget()
{
    std::size_t index = 0;
    while (index + 1 < steps.size() && steps[index + 1].target) {
        ++index;
    }
    if (!steps.front().target) {
        steps.front().target = files.createFolderPath(targetTopText, steps.front().source);
    }
    for (++index; index < steps.size(); ++index) {
        if (steps[index].target) {
            continue;
        }
        try {
            steps[index].target =
                files.createSubfolder(steps[index - 1].target, steps[index].name, steps[index].source);
        } catch (const LinkNotFollowed&) {
            std::string link = textUpTo(index);
            link.pop_back();
            throw LinkNotFollowed(link);
        }
    }
}

const FolderHandle& FolderRoad::stagingTop() const
{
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
        text.append(steps[index].name).push_back('/');
    }
    return text;
}
