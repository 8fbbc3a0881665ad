// Listing the profile folder into the catalogue, against the least any
// listing must do: read the folder's entries and every file's bytes.

#include "bench/ProfileFolder.h"
#include "bench/SideBySide.h"
#include "bench/TempFolder.h"
#include "store/sysSchemeListManager.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char *const kProgramFile = "/opt/tolmar7/bin/tolmar7-connection-editor";

// One folder per size, written once for the whole run and removed at its end.
const std::string &FolderWith(int count)
{
    static TempFolder root("tolmar-bench-listing");
    static std::map<int, std::string> folders;
    auto [it, added] = folders.try_emplace(count, root / ("profiles-" + std::to_string(count)));
    if (added)
        ProfileFolder::Fill(it->second, count);
    return it->second;
}

// The floor: opendir/readdir, and open/read/close of every entry. Nothing is
// parsed, sorted or kept. Returns how many files it read.
int ReadFolder(const std::string &folder)
{
    std::string path = folder + "/";
    const std::size_t stem = path.size();
    char buffer[4096];
    std::size_t bytes = 0;
    int files = 0;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), &::closedir);
    while (const dirent *entry = dir ? ::readdir(dir.get()) : nullptr) {
        if (entry->d_name[0] == '.')
            continue;   // "." and ".."; the generated names never start with a dot
        path.resize(stem);
        path += entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes += static_cast<std::size_t>(n);
        ::close(fd);
        ++files;
    }
    benchmark::DoNotOptimize(bytes);
    return files;
}

void BM_Listing(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    TSysSchemeListManager store(kProgramFile, FolderWith(count));
    for (auto _ : state)
        store.GetDirectoryConfigurationListExt("");
    if (store.ConfigurationList()->RecordCount() != count)
        state.SkipWithError("the catalogue does not hold every profile");
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ListingFloor(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string &folder = FolderWith(count);
    int files = 0;
    for (auto _ : state)
        files = ReadFolder(folder);
    if (files != count)
        state.SkipWithError("the floor did not read every profile");
    state.SetItemsProcessed(state.iterations() * count);
}

// Both in turns: the figures that the table of scripts/bench takes.
void BM_ListingVsFloor(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string &folder = FolderWith(count);
    TSysSchemeListManager store(kProgramFile, folder);
    SideBySide pair("listing", "floor", 1);
    int files = 0;
    for (auto _ : state)
        pair.Turn([&] { store.GetDirectoryConfigurationListExt(""); }, [&] { files = ReadFolder(folder); });
    if (store.ConfigurationList()->RecordCount() != count || files != count)
        state.SkipWithError("a profile was not read");
    pair.Report(state);
}

} // namespace

BENCHMARK(BM_Listing)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListingFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListingVsFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
