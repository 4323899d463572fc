/*
 * Holds a file tree as nodes that each parent's map owns by name and that point back to the parent
 * weakly, so no cycle keeps them alive. The public calls that touch nodes lock the mutex, then
 * walk from the root by name. The private helpers take no lock and count on their caller to hold
 * it. Ids come from counters that only grow, so one is not given out twice.
 */
#include "tests/support/MemoryTree.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace {

using Node = MemoryTree::Node;

// As a file written by a test on a real disk would have it.
FileTime now()
{
    // Whole seconds are cut off first and the remainder becomes nanoseconds: 12.5 s after the
    // epoch gives {12, 500000000}.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    return {seconds.count(), static_cast<std::uint32_t>(std::chrono::nanoseconds(sinceEpoch - seconds).count())};
}

std::runtime_error missing(const std::string& relative)
{
    return std::runtime_error("nothing in the memory tree at " + relative);
}

} // namespace

MemoryTree::MemoryTree()
    : root(std::make_shared<Node>())
{
    root->kind = Node::Kind::Folder;
    root->fileSystemTop = true;
    root->id = newId({nextFileSystem++});
}

std::string MemoryTree::path(const std::string& relative) const
{
    return "/" + relative;
}

void MemoryTree::build(std::initializer_list<std::string> entries)
{
    for (const std::string& entry : entries) {
        if (entry.ends_with('/')) {
            // Locked for each entry and only on this branch: writeFile takes the same mutex
            // itself, and it is not recursive.
            const std::lock_guard lock(mutex);
            makeFolders(entry);
        } else {
            writeFile(entry, entry);
        }
    }
}

void MemoryTree::writeFile(const std::string& relative, const std::string& content)
{
    const std::lock_guard lock(mutex);
    // For "a/b.txt" the slash is at 1, so the name starts at 2: "a/" goes to makeFolders and
    // "b.txt" is the name.
    const std::size_t nameStart = relative.rfind('/') + 1; // 0 when there is no slash
    const std::shared_ptr<Node> folder = makeFolders(relative.substr(0, nameStart));
    const std::string name = relative.substr(nameStart);
    const auto found = folder->children.find(name);
    // The reference stays valid after addNode's returned pointer is gone, because the folder's map
    // owns the node too.
    Node& file = found != folder->children.end() ? *found->second : *addNode(folder, name, Node::Kind::File);
    if (file.kind != Node::Kind::File) {
        throw std::runtime_error("not a file in the memory tree: " + relative);
    }
    file.content = content;
    file.lastWrite = now();
}

std::string MemoryTree::readFile(const std::string& relative) const
{
    const std::lock_guard lock(mutex);
    const std::shared_ptr<Node> file = find(relative);
    if (!file || file->kind != Node::Kind::File) {
        throw missing(relative);
    }
    return file->content;
}

bool MemoryTree::exists(const std::string& relative) const
{
    const std::lock_guard lock(mutex);
    return find(relative) != nullptr;
}

void MemoryTree::setLastWrite(const std::string& relative, FileTime time)
{
    const std::lock_guard lock(mutex);
    const std::shared_ptr<Node> node = find(relative);
    if (!node) {
        throw missing(relative);
    }
    node->lastWrite = time;
}

FileTime MemoryTree::lastWrite(const std::string& relative) const
{
    const std::lock_guard lock(mutex);
    const std::shared_ptr<Node> node = find(relative);
    if (!node) {
        throw missing(relative);
    }
    return node->lastWrite;
}

void MemoryTree::addOther(const std::string& relative)
{
    const std::lock_guard lock(mutex);
    std::string name;
    // Unlike writeFile, this makes no folders: a missing parent or an empty name gives null and
    // ends in the throw below.
    const std::shared_ptr<Node> folder = findFolderOf(relative, name);
    if (!folder || folder->children.contains(name)) {
        throw std::runtime_error("cannot add to the memory tree: " + relative);
    }
    addNode(folder, name, Node::Kind::Other);
}

void MemoryTree::rename(const std::string& from, const std::string& to)
{
    const std::lock_guard lock(mutex);
    std::string fromName;
    std::string toName;
    const std::shared_ptr<Node> fromFolder = findFolderOf(from, fromName);
    const std::shared_ptr<Node> toFolder = findFolderOf(to, toName);
    if (!fromFolder || !toFolder || !fromFolder->children.contains(fromName)) {
        throw missing(from);
    }
    std::shared_ptr<Node> moved = fromFolder->children.at(fromName);
    // `moved` keeps the node alive once its folder lets go. Erasing before the destination is
    // looked up also lets a rename onto itself work: the lookup then makes a fresh, empty entry.
    fromFolder->children.erase(fromName);
    moved->parent = toFolder;
    std::shared_ptr<Node>& place = toFolder->children[toName];
    // An empty pointer means the name was free. Otherwise the replaced node may still be held
    // elsewhere, and must not point to a folder that no longer lists it.
    if (place) {
        place->parent.reset();
    }
    place = std::move(moved);
}

void MemoryTree::makeFileSystemTop(const std::string& relative, Drive drive)
{
    const std::lock_guard lock(mutex);
    const std::shared_ptr<Node> top = find(relative);
    if (!top || top->kind != Node::Kind::Folder) {
        throw missing(relative);
    }
    top->fileSystemTop = true;
    top->drive = std::move(drive);
    const FileSystemId fileSystem{nextFileSystem++};
    // A std::function, since the lambda has to call itself by name. The walk also relabels tops
    // made earlier below this one, so outer tops are to be made before inner ones for each to have
    // its own id.
    const std::function<void(Node&)> relabel = [&](Node& node) {
        node.id = newId(fileSystem);
        for (const auto& [name, child] : node.children) {
            relabel(*child);
        }
    };
    relabel(*top);
}

std::vector<std::string> MemoryTree::listing(const std::string& relative) const
{
    const std::lock_guard lock(mutex);
    const std::shared_ptr<Node> base = find(relative);
    if (!base) {
        throw missing(relative);
    }
    std::vector<std::string> entries;
    // Names are ordered within each folder, and a folder's contents follow it at once. This is not
    // the order of the whole strings: folder "a" and file "a.txt" give "a/", its contents, then
    // "a.txt", though '.' sorts before '/'.
    const std::function<void(const Node&, const std::string&)> list = [&](const Node& folder,
                                                                          const std::string& prefix) {
        for (const auto& [name, child] : folder.children) {
            const bool isFolder = child->kind == Node::Kind::Folder;
            entries.push_back(prefix + name + (isFolder ? "/" : ""));
            if (isFolder) {
                list(*child, prefix + name + "/");
            }
        }
    };
    list(*base, "");
    return entries;
}

std::vector<MemoryTree::KeptVersion> MemoryTree::keptVersions() const
{
    const std::lock_guard lock(mutex);
    // A copy made under the lock, so the caller can go through it while runs add more.
    return kept;
}

std::vector<std::string> MemoryTree::namesOf(const std::string& path)
{
    std::vector<std::string> names;
    for (std::size_t begin = 0; begin < path.size();) {
        // min turns "no further slash" into the end of the path, so the last name is taken too.
        // "a//b/" gives "a" (0 to 1), nothing at 2, then "b" (3 to 4). "." and ".." are names like
        // others.
        const std::size_t end = std::min(path.find('/', begin), path.size());
        if (end > begin) {
            names.push_back(path.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return names;
}

std::shared_ptr<Node> MemoryTree::find(const std::string& relative) const
{
    std::shared_ptr<Node> node = root;
    // An empty path has no names and gives the root. Names must match exactly here, even on a
    // drive that ignores case.
    for (const std::string& name : namesOf(relative)) {
        const auto child = node->children.find(name);
        if (child == node->children.end()) {
            return nullptr;
        }
        node = child->second;
    }
    return node;
}

std::shared_ptr<Node> MemoryTree::findFolderOf(const std::string& relative, std::string& name) const
{
    // "a/b" gives folder "a" and name "b"; "b" alone gives the root. "a/" leaves the name empty
    // and so gives null. `name` is set even when null is returned.
    const std::size_t slash = relative.rfind('/');
    name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::shared_ptr<Node> folder = find(slash == std::string::npos ? "" : relative.substr(0, slash));
    return folder && folder->kind == Node::Kind::Folder && !name.empty() ? folder : nullptr;
}

std::shared_ptr<Node> MemoryTree::makeFolders(const std::string& relative)
{
    std::shared_ptr<Node> folder = root;
    for (const std::string& name : namesOf(relative)) {
        const auto child = folder->children.find(name);
        std::shared_ptr<Node> next =
            child != folder->children.end() ? child->second : addNode(folder, name, Node::Kind::Folder);
        // Below a folder just made everything is new, so this can throw only before anything was
        // added.
        if (next->kind != Node::Kind::Folder) {
            throw std::runtime_error("not a folder in the memory tree: " + name);
        }
        folder = std::move(next);
    }
    return folder;
}

// The new node joins its folder's file system, which is how files added below a top get that top's
// id. An entry of the same name would be replaced, so the callers here first check that the name
// is free.
std::shared_ptr<Node> MemoryTree::addNode(const std::shared_ptr<Node>& folder, const std::string& name, Node::Kind kind)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->id = newId(folder->id.fileSystem);
    node->parent = folder;
    node->lastWrite = now();
    folder->children[name] = node;
    return node;
}
