// Prints what the memory of a pair costs: its size on disk, the time to write and read it at 100,000 and
// 1,000,000 files, the memory a loaded million takes, and what record() costs a run's thread.
#include "state/SqlitePairStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Each store in this program is opened with these same places, so the second and third stores of
// MeasureFiles look up the pair that the first one wrote.
const PairPlaces places{"/home/user/Photos", "/media/user/USB/Photos", VolumePlace{"1111", "home/user/Photos"},
                        VolumePlace{"2222", "Photos"}};

std::string PathOf(std::size_t index)
{
    // Integer division gives 200 files to an event and 50 events to an album: index 12345 becomes
    // "Albums 1/Event 61/IMG_12345.jpg". The index ends the name, so no two paths are equal.
    return "Albums " + std::to_string(index / 10000) + "/Event " + std::to_string(index / 200) + "/IMG_" +
           std::to_string(index) + ".jpg";
}

RememberedFile FileOf(std::size_t index)
{
    // Size and time depend on the index alone and are equal on both sides, so recording an index
    // again repeats its first values; the unchanged run of MeasureFiles relies on this.
    const auto size = static_cast<std::uint64_t>(1000000 + index);
    const auto seconds = static_cast<std::int64_t>(1700000000 + index);
    return {{true, size, seconds}, {true, size, seconds}};
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A line of /proc/self/status, in KiB.
long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The colon keeps a field from matching a longer name that starts with it. std::stol skips
        // the blanks before the number and stops at the unit after it.
        if (line.starts_with(field + ":")) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

double ThreadSeconds()
{
    timespec now{};
    // This clock advances only while the calling thread runs, so waiting, and work done by other
    // threads, are not counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Work standing for a run's scan and compare of one file: time on the processor, whatever else runs.
void Work(double seconds)
{
    const double end = ThreadSeconds() + seconds;
    while (ThreadSeconds() < end) {
    }
}

void MeasureFiles(const std::string& folder, std::size_t files)
{
    std::filesystem::remove_all(folder);
    Clock::time_point start = Clock::now();
    {
        // The block destroys the store before the clock is read, so closing it is part of the
        // written time, and the file sizes are summed after that.
        SqlitePairStore store(folder);
        store.open(places);
        for (std::size_t index = 0; index < files; ++index) {
            store.record(PathOf(index), FileOf(index));
        }
        store.commit(false);
    }
    const double written = SecondsSince(start);
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        bytes += entry.file_size();
    }

    // Peak memory from here on: what loading the memory takes.
    std::ofstream("/proc/self/clear_refs") << "5";
    // The write above resets VmHWM to the present resident size, so the peak read later minus this
    // value is what loading added.
    const long before = StatusKiB("VmRSS");
    start = Clock::now();
    double read = 0;
    {
        SqlitePairStore store(folder);
        store.open(places);
        const std::size_t loaded = store.memory().size();
        // Taken inside the block, unlike the two other timings, so destroying the store is left
        // out.
        read = SecondsSince(start);
        if (loaded != files) {
            std::printf("loaded %zu of %zu files\n", loaded, files);
        }
    }
    const long peak = StatusKiB("VmHWM");

    // Without a second reset, the peak of the loading would still stand in VmHWM and be charged to
    // this run.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long beforeRun = StatusKiB("VmRSS");
    start = Clock::now();
    {
        SqlitePairStore store(folder);
        store.open(places);
        for (std::size_t index = 0; index < files; ++index) {
            store.record(PathOf(index), FileOf(index));
        }
        store.commit(false);
    }
    const double unchanged = SecondsSince(start);
    const long runPeak = StatusKiB("VmHWM");

    std::printf("%8zu files: %.1f bytes a file on disk; record+commit %.2f s; open+memory() %.3f s; "
                "peak memory while loading +%.1f MB; unchanged run (open, record, commit) %.2f s, its peak memory "
                "+%.1f MB\n",
                files, static_cast<double>(bytes) / static_cast<double>(files), written, read,
                static_cast<double>(peak - before) / 1024.0, unchanged,
                static_cast<double>(runPeak - beforeRun) / 1024.0);
}

// A run of `files` files taking `runSeconds` on the processor in all, with and without a record of each file.
void MeasureRunThread(const std::string& folder, std::size_t files, double runSeconds)
{
    std::filesystem::remove_all(folder);
    std::vector<std::string> paths;
    for (std::size_t index = 0; index < files; ++index) {
        // Built ahead so that making the path strings is not counted as recording time.
        paths.push_back(PathOf(index));
    }

    Clock::time_point start = Clock::now();
    const double bareStart = ThreadSeconds();
    for (std::size_t index = 0; index < files; ++index) {
        Work(runSeconds / static_cast<double>(files));
    }
    const double bare = SecondsSince(start);
    const double bareProcessor = ThreadSeconds() - bareStart;

    SqlitePairStore store(folder);
    // Opening comes before both clocks start, so the loop is charged for the work and the records
    // only.
    store.open(places);
    start = Clock::now();
    const double processorStart = ThreadSeconds();
    for (std::size_t index = 0; index < files; ++index) {
        Work(runSeconds / static_cast<double>(files));
        store.record(paths[index], FileOf(index));
    }
    const double recording = SecondsSince(start);
    const double processor = ThreadSeconds() - processorStart;
    start = Clock::now();
    store.commit(false);
    const double commit = SecondsSince(start);

    double alone = 0;
    {
        // A store in a folder of its own takes the same records back to back, without Work between
        // them: 0.007 s here would print as 7.0 ms, 2.0 % of a 0.35 s run.
        SqlitePairStore other(folder + "-alone");
        other.open(places);
        const double otherStart = ThreadSeconds();
        for (std::size_t index = 0; index < files; ++index) {
            other.record(paths[index], FileOf(index));
        }
        alone = ThreadSeconds() - otherStart;
    }
    std::printf("%8zu records: %.1f ms of the run thread's processor time (%.1f %% of a %.2f s run); between the "
                "work of a run %.1f ms (%.1f %%); that run took %.2f s of wall time bare, %.2f s recording, then "
                "commit() %.2f s\n",
                files, alone * 1000, 100 * alone / runSeconds, runSeconds, (processor - bareProcessor) * 1000,
                100 * (processor - bareProcessor) / bareProcessor, bare, recording, commit);
}

} // namespace

int main(int argc, char** argv)
{
    // This folder is deleted with all it contains, before the measures and at the end, so an
    // argument must name one that can be lost.
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "dossaro-pair-store-cost";
    MeasureRunThread(folder, 100000, 0.35);
    for (const std::size_t files : {100000, 1000000}) {
        MeasureFiles(folder, files);
    }
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(folder + "-alone");
}
