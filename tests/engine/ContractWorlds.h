#pragma once

#include "engine/DryRunFileServices.h"
#include "engine/FileServices.h"
#include "platform/NativeFileServices.h"
#include "tests/support/MemoryFileServices.h"
#include "tests/support/MemoryTree.h"
#include "tests/support/TempTree.h"

#include <cstdint>
#include <memory>
#include <string>

// What the file-services contract runs on: an implementation under test and the files it works on, read back
// without it. `writes` says what the implementation promises: a dry run writes nothing. `tree` builds and reads
// the files (TempTree's shape); the rest of what a test does to the files goes through the world.

// The real file system in a temporary tree. Replaced versions are not kept: the trash has tests of its own and
// must not fill the user's.
class RealWorld {
public:
#ifdef _WIN32
    static constexpr const char* name = "Windows";
    // Windows has no FIFO, nor anything else a listing passes over, to make.
    static constexpr bool makesOthers = false;
    // Its file systems find a name whatever its case, and keep times to 100 ns.
    static constexpr bool ignoresCase = true;
    static constexpr std::uint32_t timeStep = 100;
#else
    static constexpr const char* name = "Posix";
    static constexpr bool makesOthers = true;
    static constexpr bool ignoresCase = false;
    static constexpr std::uint32_t timeStep = 1;
#endif
    // Another run on these files, one that writes.
    std::unique_ptr<FileServices> anotherRun() const;
    void rename(const std::string& from, const std::string& to) const;
    // Hidden as the system has it: by the attribute on Windows, by the leading dot of its name elsewhere.
    void hide(const std::string& relative) const;
    void addOther(const std::string& relative) const;
    // The name of a copy staged by a run that has ended, as a killed run leaves it.
    static std::string leftoverName();

    TempTree tree;
};

// The system's own services.
class NativeWorld : public RealWorld {
public:
    static constexpr bool writes = true;
    FileServices& services() { return *files; }

private:
    std::unique_ptr<FileServices> files = NativeFileServices(false);
};

class DryRunWorld : public RealWorld {
public:
    static constexpr const char* name = "DryRun";
    static constexpr bool writes = false;
    FileServices& services() { return files; }

private:
    DryRunFileServices files{NativeFileServices(false)};
};

class MemoryWorld {
public:
    static constexpr const char* name = "Memory";
    static constexpr bool makesOthers = true;
    static constexpr bool ignoresCase = false;
    static constexpr std::uint32_t timeStep = 1;
    static constexpr bool writes = true;
    FileServices& services() { return files; }
    std::unique_ptr<FileServices> anotherRun();
    void rename(const std::string& from, const std::string& to) { tree.rename(from, to); }
    void hide(const std::string& /*relative*/) {} // by the leading dot of its name
    void addOther(const std::string& relative) { tree.addOther(relative); }
    // Nothing this tree's runs staged.
    static std::string leftoverName() { return "left by a killed run"; }

    MemoryTree tree;

private:
    MemoryFileServices files{tree};
};
