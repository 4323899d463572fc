/*
 * Keeps a file system as a tree of nodes in memory, which several services can share, each as a
 * run with its own number. Methods that touch the tree lock its mutex and turn folder handles into
 * nodes; helpers such as childOf and removeIfUnused take no lock and count on the caller's. A copy
 * passes through openStaging, stageCopy, then publish or discard, and last removeStaging. Links
 * down to children own the nodes, while links up to parents are weak and serve to find paths,
 * drives and overlapping holds.
 */
#include "tests/support/MemoryFileServices.h"
#include "engine/TargetNames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <system_error>

namespace {

using Node = MemoryTree::Node;

// The runs on a tree share this one name, so several can stage in the same folder; stagingRuns
// records which of them still use it.
constexpr const char* stagingName = ".dossaro-staging";

// Shares ownership of its node, so a folder taken out of the tree lives on for as long as a handle
// to it does.
class MemoryFolder final : public Folder {
public:
    // The base is initialised before the member, so the parameter still holds the node when its id
    // is read; the move comes after.
    explicit MemoryFolder(std::shared_ptr<Node> node)
        : Folder(node->id)
        , node(std::move(node))
    {
    }

    const std::shared_ptr<Node> node;
};

FolderHandle handleOf(std::shared_ptr<Node> node)
{
    return std::make_shared<const MemoryFolder>(std::move(node));
}

// nullptr for none; throws std::bad_cast for a folder of other services.
std::shared_ptr<Node> nodeOf(const FolderHandle& folder)
{
    // The cast is made on a reference because that form throws; a pointer cast would give null,
    // and a foreign folder would pass for none.
    return folder ? dynamic_cast<const MemoryFolder&>(*folder).node : nullptr;
}

[[noreturn]] void throwError(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

// The top of the file system `node` is on; the root's when none is below it.
const Node& fileSystemTopOf(const Node& node)
{
    const std::shared_ptr<Node> parent = node.parent.lock();
    // Drive settings are read from the node found here, so a folder takes them from the nearest
    // file system top at or above it.
    return node.fileSystemTop || !parent ? node : fileSystemTopOf(*parent);
}

// The name `name` is found under in `folder`: itself, or on a drive that ignores case, another's spelling.
std::string keyOf(const Node& folder, const std::string& name)
{
    // An exact match wins even where case is ignored. With "Photo.JPG" in the folder, "photo.jpg"
    // gives "Photo.JPG" on a drive that ignores case and stays "photo.jpg" on another.
    if (folder.children.contains(name) || !fileSystemTopOf(folder).drive.ignoresCase) {
        return name;
    }
    for (const auto& [key, child] : folder.children) {
        if (CaseFolded(key) == CaseFolded(name)) {
            return key;
        }
    }
    // Handing back the unknown name lets a caller's own search fail in the usual way.
    return name;
}

// Lookups go through keyOf, so they follow the drive's case rule; nullptr when the name is not
// there.
std::shared_ptr<Node> childOf(const Node& folder, const std::string& name)
{
    const auto found = folder.children.find(keyOf(folder, name));
    return found == folder.children.end() ? nullptr : found->second;
}

FileInfo infoOf(const Node& node)
{
    const FileInfo::Kind kind = node.kind == Node::Kind::File     ? FileInfo::Kind::RegularFile
                                : node.kind == Node::Kind::Folder ? FileInfo::Kind::Folder
                                                                  : FileInfo::Kind::Other;
    return {kind, node.lastWrite, node.content.size(), node.id};
}

// The subfolder `name` of `parent`; nullptr when nothing stands there, ENOTDIR where something else does.
std::shared_ptr<Node> subfolderOf(const Node& parent, const std::string& name)
{
    std::shared_ptr<Node> child = childOf(parent, name);
    if (child && child->kind != Node::Kind::Folder) {
        throwError(ENOTDIR, name);
    }
    return child;
}

// One step of a path, as the system takes "." and "..": the root is its own parent.
std::shared_ptr<Node> stepTo(const std::shared_ptr<Node>& folder, const std::string& name)
{
    if (name == ".") {
        return folder;
    }
    if (name == "..") {
        const std::shared_ptr<Node> parent = folder->parent.lock();
        return parent ? parent : folder;
    }
    return subfolderOf(*folder, name);
}

// The name `child` stands under in `folder`.
std::string nameIn(const Node& folder, const Node& child)
{
    // Matched by the node's address, as the spelling it stands under is the map's key; the result
    // is empty when the child is not in this folder.
    for (const auto& [name, node] : folder.children) {
        if (node.get() == &child) {
            return name;
        }
    }
    return {};
}

// Climbs the parent links from `node`; a folder counts as being at itself, and a detached node
// ends the climb early.
bool isAtOrBelow(const Node& node, const Node& folder)
{
    if (&node == &folder) {
        return true;
    }
    const std::shared_ptr<Node> parent = node.parent.lock();
    return parent && isAtOrBelow(*parent, folder);
}

void detach(Node& folder, const std::string& name)
{
    const auto found = folder.children.find(keyOf(folder, name));
    if (found != folder.children.end()) {
        // Cut before the erase, which ends the iterator and perhaps the node. A handle may keep
        // the child alive, and it must not climb back to the folder it left.
        found->second->parent.reset();
        folder.children.erase(found);
    }
}

// Lets the hold go when dropped.
class MemoryFolderHold final : public FolderHold {
public:
    MemoryFolderHold(std::mutex& mutex, std::list<MemoryTree::Hold>& holds, std::list<MemoryTree::Hold>::iterator hold)
        : mutex(mutex)
        , holds(holds)
        , hold(hold)
    {
    }
    ~MemoryFolderHold() override
    {
        // The mutex is not recursive, so a hold must not be dropped by a thread that already has
        // the tree locked.
        const std::lock_guard lock(mutex);
        holds.erase(hold);
    }

private:
    // These refer into the tree, not to the services that made the hold: the tree has to outlive
    // it.
    std::mutex& mutex;
    std::list<MemoryTree::Hold>& holds;
    // A list iterator stays valid while other runs add or drop their holds, which a vector's would
    // not.
    const std::list<MemoryTree::Hold>::iterator hold;
};

} // namespace

MemoryFileServices::MemoryFileServices(MemoryTree& tree)
    : tree(tree)
    , run([&tree] {
        // Taking the number and marking it live happen under one lock, so two services cannot get
        // the same one. With nextRun at 5, this run is 5, liveRuns gains 5 and the next run will
        // be 6.
        const std::lock_guard lock(tree.mutex);
        tree.liveRuns.insert(tree.nextRun);
        return tree.nextRun++;
    }())
{
}

MemoryFileServices::~MemoryFileServices()
{
    const std::lock_guard lock(tree.mutex);
    // From here on, files still staged under this number count as leftovers, and another run's
    // clearStaging may remove them.
    tree.liveRuns.erase(run);
}

// The tree has no current folder: its root stands in for it.
std::string MemoryFileServices::absolutePath(const std::string& path)
{
    return path.starts_with('/') ? path : "/" + path;
}

FolderHandle MemoryFileServices::openFolder(const std::string& path)
{
    const std::lock_guard lock(tree.mutex);
    const std::vector<std::string> names = MemoryTree::namesOf(path);
    // Counted before the walk, so an attempt that finds nothing or throws counts too. The key is
    // the list of names, not the text of the path.
    ++opens[names];
    std::shared_ptr<Node> folder = tree.root;
    for (const std::string& name : names) {
        folder = stepTo(folder, name);
        // A missing step ends in nullptr; a step onto something other than a folder has already
        // thrown ENOTDIR in stepTo.
        if (!folder) {
            return nullptr;
        }
    }
    return handleOf(std::move(folder));
}

std::size_t MemoryFileServices::opensOf(const std::string& path) const
{
    const std::lock_guard lock(tree.mutex);
    const auto found = opens.find(MemoryTree::namesOf(path));
    return found == opens.end() ? 0 : found->second;
}

// The names from the tree's root down, "/" for the root itself; none for a folder removed since.
std::string MemoryFileServices::pathOf(const FolderHandle& folder)
{
    const std::lock_guard lock(tree.mutex);
    std::string path;
    std::shared_ptr<Node> node = nodeOf(folder);
    if (!node) {
        return {};
    }
    // Each turn puts one more name in front: for x inside A, the path grows from "/x" to "/A/x".
    // At the root itself the loop does not run and the path stays empty.
    for (std::shared_ptr<Node> parent = node->parent.lock(); parent; node = parent, parent = node->parent.lock()) {
        path.insert(0, "/" + nameIn(*parent, *node));
    }
    // The climb stopped short of the root, so the parts gathered so far lead nowhere.
    if (node != tree.root) {
        return {};
    }
    return path.empty() ? "/" : path;
}

FolderHandle MemoryFileServices::createFolderPath(const std::string& path, const FolderHandle&)
{
    const std::lock_guard lock(tree.mutex);
    std::shared_ptr<Node> folder = tree.root;
    for (const std::string& name : MemoryTree::namesOf(path)) {
        std::shared_ptr<Node> next = stepTo(folder, name);
        // Folders that exist are reused and the others added one by one. If a later step throws
        // ENOTDIR, those added before it stay.
        folder = next ? std::move(next) : tree.addNode(folder, name, Node::Kind::Folder);
    }
    return handleOf(std::move(folder));
}

FolderHandle MemoryFileServices::openSubfolder(const FolderHandle& parent, const std::string& name)
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> parentNode = nodeOf(parent);
    if (!parentNode) {
        return nullptr;
    }
    std::shared_ptr<Node> folder = subfolderOf(*parentNode, name);
    return folder ? handleOf(std::move(folder)) : nullptr;
}

FolderHandle MemoryFileServices::createSubfolder(const FolderHandle& parent, const std::string& name,
                                                 const FolderHandle&)
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> parentNode = nodeOf(parent);
    if (!parentNode) {
        throwError(EBADF, name);
    }
    std::shared_ptr<Node> existing = childOf(*parentNode, name);
    // Looked up with childOf rather than subfolderOf so that a file in the way gives EEXIST, not
    // ENOTDIR. A folder already there is handed back as it is.
    if (existing && existing->kind != Node::Kind::Folder) {
        throwError(EEXIST, name);
    }
    return handleOf(existing ? std::move(existing) : tree.addNode(parentNode, name, Node::Kind::Folder));
}

void MemoryFileServices::removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> parentNode = nodeOf(parent);
    const std::shared_ptr<Node> folder = parentNode ? childOf(*parentNode, name) : nullptr;
    // A missing name, a file or a folder with something in it is passed over in silence, as the
    // method neither throws nor reports.
    if (folder && folder->kind == Node::Kind::Folder && folder->children.empty()) {
        parentNode->children.erase(keyOf(*parentNode, name));
    }
}

FileInfo MemoryFileServices::lookUp(const FolderHandle& folder, const std::string& name)
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> folderNode = nodeOf(folder);
    const std::shared_ptr<Node> found = folderNode ? childOf(*folderNode, name) : nullptr;
    // A default FileInfo stands for nothing found, also when there is no folder to look in.
    return found ? infoOf(*found) : FileInfo{};
}

std::vector<FolderEntry> MemoryFileServices::listFolder(const FolderHandle& folder, ListingProblems&)
{
    const std::lock_guard lock(tree.mutex);
    std::vector<FolderEntry> entries;
    const std::shared_ptr<Node> folderNode = nodeOf(folder);
    if (!folderNode) {
        return entries;
    }
    for (const auto& [name, child] : folderNode->children) {
        // Nodes of other kinds are left out here, though lookUp still reports them. The last field
        // marks names with a leading dot, the staging folder's among them.
        if (child->kind != Node::Kind::Other) {
            entries.push_back({name, infoOf(*child), name.starts_with('.')});
        }
    }
    return entries;
}

std::unique_ptr<FolderHold> MemoryFileServices::holdFolder(const FolderHandle& folder, bool exclusive)
{
    // A nonzero value is thrown as an errno before any hold is looked at, so a test can make the
    // registry fail.
    if (const int failure = tree.registryFailure.load()) {
        throwError(failure, "run registry");
    }
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> folderNode = nodeOf(folder);
    // The check and the entry below share one lock; otherwise two runs could both find the folder
    // free. The handle must not be null.
    if (meetsAnotherRun(*folderNode, exclusive)) {
        return nullptr;
    }
    // Added at the front so that begin() is this very hold.
    tree.holds.push_front({run, folderNode, exclusive});
    return std::make_unique<MemoryFolderHold>(tree.mutex, tree.holds, tree.holds.begin());
}

// Another run's hold on the folder, one inside it or one above it, where either run writes.
bool MemoryFileServices::meetsAnotherRun(const Node& folder, bool exclusive) const
{
    // Two holds that are both shared do not clash, nor do a run's own. If run 1 has A shared and
    // run 2 asks for A/x, run 2 is refused when it wants it exclusively and let in otherwise.
    // Holds whose folder is gone are skipped.
    for (const MemoryTree::Hold& hold : tree.holds) {
        const std::shared_ptr<const Node> held = hold.folder.lock();
        if (hold.run != run && held && (exclusive || hold.exclusive) &&
            (isAtOrBelow(folder, *held) || isAtOrBelow(*held, folder))) {
            return true;
        }
    }
    return false;
}

// In `top` and at the top of each other file system below it.
void MemoryFileServices::clearStaging(const FolderHandle& top)
{
    const std::lock_guard lock(tree.mutex);
    // A std::function because the lambda calls itself. Staging folders are not entered, so what
    // lies inside them is left to removeLeftovers.
    const std::function<void(const std::shared_ptr<Node>&)> clearBelow = [&](const std::shared_ptr<Node>& folder) {
        for (const auto& [name, child] : folder->children) {
            if (child->kind == Node::Kind::Folder && name != stagingName) {
                if (child->fileSystemTop) {
                    // This may take the staging folder out of the child's entries, not out of the
                    // map being walked, so the loop's iterators stay valid.
                    removeLeftovers(child);
                }
                clearBelow(child);
            }
        }
    };
    removeLeftovers(nodeOf(top));
    clearBelow(nodeOf(top));
}

FolderHandle MemoryFileServices::openStaging(const FolderHandle& top)
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> topNode = nodeOf(top);
    // Throws ENOTDIR if something other than a folder has the staging name.
    std::shared_ptr<Node> staging = subfolderOf(*topNode, stagingName);
    if (!staging) {
        staging = tree.addNode(topNode, stagingName, Node::Kind::Folder);
    }
    // While this entry stands, removeIfUnused keeps the folder, even if it is empty; removeStaging
    // takes the entry back.
    staging->stagingRuns.insert(run);
    return handleOf(std::move(staging));
}

void MemoryFileServices::removeStaging(const FolderHandle& top, const FolderHandle& staging) noexcept
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> stagingNode = nodeOf(staging);
    // Erasing through the iterator takes out a single entry, and a run that is not listed changes
    // nothing.
    if (const auto mine = stagingNode->stagingRuns.find(run); mine != stagingNode->stagingRuns.end()) {
        stagingNode->stagingRuns.erase(mine);
    }
    removeIfUnused(nodeOf(top), stagingNode);
}

// What runs that have ended staged there, and the folder itself once no run uses it.
void MemoryFileServices::removeLeftovers(const std::shared_ptr<Node>& top) const
{
    const std::shared_ptr<Node> staging = childOf(*top, stagingName);
    if (!staging || staging->kind != Node::Kind::Folder) {
        return;
    }
    // With files from runs 3 and 4 and only run 4 live, those of run 3 go. Folders are kept, and
    // they keep the staging folder too.
    std::erase_if(staging->children, [this](const auto& entry) {
        const Node& node = *entry.second;
        return node.kind != Node::Kind::Folder && !tree.liveRuns.contains(node.stagedBy);
    });
    removeIfUnused(top, staging);
}

void MemoryFileServices::removeIfUnused(const std::shared_ptr<Node>& top, const std::shared_ptr<Node>& staging) const
{
    // The last test makes sure the name still leads to this very node; a folder since put in its
    // place is left alone.
    if (staging->stagingRuns.empty() && staging->children.empty() && childOf(*top, stagingName) == staging) {
        detach(*top, stagingName);
    }
}

StagedCopy MemoryFileServices::stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                         const FolderHandle& staging)
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> folderNode = nodeOf(sourceFolder);
    const std::shared_ptr<Node> source = folderNode ? childOf(*folderNode, name) : nullptr;
    if (!source || source->kind != Node::Kind::File) {
        // A missing source gives ENOENT, a folder EISDIR and any other kind EINVAL.
        throwError(!source ? ENOENT : source->kind == Node::Kind::Folder ? EISDIR : EINVAL, name);
    }
    // The run number keeps runs apart in a shared staging folder, and the counter keeps one run's
    // copies apart: the second copy of run 3 is "run3-2".
    const std::string temporaryName = "run" + std::to_string(run) + "-" + std::to_string(++temporaries);
    const std::shared_ptr<Node> staged = tree.addNode(nodeOf(staging), temporaryName, Node::Kind::File);
    staged->content = source->content;
    staged->lastWrite = source->lastWrite;
    // Protects the file from removeLeftovers while the run is live. The id returned below lets
    // publish and discard tell this file from another under the same name.
    staged->stagedBy = run;
    return {staging, temporaryName, staged->content.size(), staged->lastWrite, staged->id};
}

// Contents live in memory, so there is nothing to write through.
void MemoryFileServices::flush(const FolderHandle&)
{
}

void MemoryFileServices::publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                                 const std::optional<FileInfo>& replaced, const std::string& absolutePath)
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> stagingNode = nodeOf(copy.staging);
    const std::shared_ptr<Node> folderNode = nodeOf(folder);
    const std::shared_ptr<Node> target = childOf(*folderNode, name);
    // Checked in the order the POSIX services check them: a new copy's staging first, a replacing one's last.
    const auto stillStaged = [&] {
        std::shared_ptr<Node> staged = childOf(*stagingNode, copy.temporaryName);
        if (!staged) {
            throwError(ENOENT, copy.temporaryName);
        }
        if (staged->id != copy.id) {
            throw CopyRefused(CopyRefused::Reason::StagedCopyReplaced);
        }
        return staged;
    };
    // The order decides which error shows when both the staged copy and the target are wrong: a
    // new copy reports its staging, a replacing one TargetChanged. All checks come before the
    // first change, so a refusal leaves the tree as it was.
    std::shared_ptr<Node> staged = replaced ? nullptr : stillStaged();
    // When replacing, the target must still be the version seen before; otherwise the name must be
    // free, and on a drive that ignores case another spelling also takes it.
    if (replaced ? !target || !infoOf(*target).isSameVersion(*replaced) : target != nullptr) {
        throw CopyRefused(CopyRefused::Reason::TargetChanged);
    }
    if (replaced) {
        staged = stillStaged();
    }
    // A move between file systems is refused, as rename does.
    if (stagingNode->id.fileSystem != folderNode->id.fileSystem) {
        throwError(EXDEV, name);
    }
    if (target) {
        // The old version is recorded before it leaves the folder. Detaching follows keyOf, so
        // "photo.jpg" published over "Photo.JPG" does not leave both names on a drive that ignores
        // case.
        tree.kept.push_back({absolutePath, target->content, target->lastWrite});
        detach(*folderNode, name);
    }
    // Detaching clears the parent link, so it has to come before the new parent is set; `staged`
    // keeps the node alive in between.
    detach(*stagingNode, copy.temporaryName);
    staged->stagedBy = 0;
    staged->parent = folderNode;
    folderNode->children[name] = staged;
}

// Only the file this run wrote: what replaced it is another's.
void MemoryFileServices::discard(const StagedCopy& copy) noexcept
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> stagingNode = nodeOf(copy.staging);
    const std::shared_ptr<Node> staged = stagingNode ? childOf(*stagingNode, copy.temporaryName) : nullptr;
    // A copy without an id is matched by name alone. After a publish the name is gone from
    // staging, so a late discard does nothing.
    if (staged && (!copy.id || staged->id == copy.id)) {
        detach(*stagingNode, copy.temporaryName);
    }
}

FileSystemTraits MemoryFileServices::traitsOf(const FolderHandle& folder)
{
    const std::lock_guard lock(tree.mutex);
    return fileSystemTopOf(*nodeOf(folder)).drive.traits;
}

// As the POSIX services learn it: a name with a letter tells; else a probe file, where it may be written.
std::optional<bool> MemoryFileServices::ignoresCase(const FolderHandle& folder, ProbeFile probe)
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> node = nodeOf(folder);
    // A name without letters has one spelling and tells nothing: "2024" leaves the question open,
    // "2024a" settles it.
    const bool entriesTell = std::any_of(node->children.begin(), node->children.end(), [](const auto& child) {
        // isalpha is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII.
        return std::any_of(child.first.begin(), child.first.end(),
                           [](char letter) { return std::isalpha(static_cast<unsigned char>(letter)) != 0; });
    });
    if (!entriesTell && probe == ProbeFile::NotWritten) {
        return std::nullopt;
    }
    // Counts the times a probe file would have been needed; none is put in the tree, as the
    // drive's own setting gives the answer.
    tree.caseProbes += entriesTell ? 0 : 1;
    return fileSystemTopOf(*node).drive.ignoresCase;
}

bool MemoryFileServices::sameContents(const FolderHandle& folderA, const std::string& nameA,
                                      const FolderHandle& folderB, const std::string& nameB)
{
    const std::lock_guard lock(tree.mutex);
    const std::shared_ptr<Node> a = childOf(*nodeOf(folderA), nameA);
    const std::shared_ptr<Node> b = childOf(*nodeOf(folderB), nameB);
    if (!a || !b) {
        // Names the missing file, and the first one when both are missing.
        throwError(ENOENT, a ? nameB : nameA);
    }
    return a->content == b->content;
}

std::optional<VolumePlace> MemoryFileServices::volumePlaceOf(const FolderHandle& folder)
{
    const std::lock_guard lock(tree.mutex);
    std::shared_ptr<Node> node = nodeOf(folder);
    const Node& top = fileSystemTopOf(*node);
    // A drive without a volume name has no place to report.
    if (top.drive.volume.empty()) {
        return std::nullopt;
    }
    std::string within;
    // Climbs to the file system's top: for photos/2024 below it, `within` is "2024", then
    // "photos/2024". It has no leading slash and stays empty for the top itself.
    for (; node.get() != &top; node = node->parent.lock()) {
        const std::string name = nameIn(*node->parent.lock(), *node);
        within = within.empty() ? name : name + "/" + within;
    }
    return VolumePlace{top.drive.volume, within};
}
