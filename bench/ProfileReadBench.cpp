// Reading one profile as a listing step does, against inih parsing the same
// file into the same values. Both read the file from disk every time.

#include "bench/ProfileFolder.h"
#include "bench/SideBySide.h"
#include "bench/TempFolder.h"
#include "platform/IniFile.h"

#include <benchmark/benchmark.h>
#include <ini.h>

#include <string>
#include <strings.h>
#include <vector>

namespace {

// Read in turns of this many, so that the clock is asked seldom.
constexpr int kReadsPerTurn = 16;

const std::string &ProfilePath()
{
    static TempFolder root("tolmar-bench-profile");
    static const std::string path = [] {
        ProfileFolder::Fill(root.Path(), 43);
        return root / ProfileFolder::ProfileName(42);   // five keys, nothing else
    }();
    return path;
}

// The values a listing step takes from a profile.
struct Profile {
    std::size_t keys = 0;
    std::string regNode, servAddr, eventEvAddr, eventPort, schemeName, display;
};

// What one step of GetDirectoryConfigurationListExt asks of its reader.
Profile ReadOurs(const std::string &path)
{
    const IniFile reader(path);
    Profile profile;
    profile.keys = reader.ReadSection("Tolmar").size();
    profile.regNode = reader.ReadString("Tolmar", "RegNode", "");
    profile.servAddr = reader.ReadString("Tolmar", "ServAddr", "");
    profile.eventEvAddr = reader.ReadString("Tolmar", "EventEvAddr", "");
    profile.eventPort = reader.ReadString("Tolmar", "EventPort", "");
    profile.schemeName = reader.ReadString("Tolmar", "SchemeName", "");
    profile.display = reader.ReadString("Tolmar", "SchemeName", "");
    return profile;
}

int KeepTolmarKeys(void *user, const char *section, const char *name, const char *value)
{
    auto &profile = *static_cast<Profile *>(user);
    if (::strcasecmp(section, "Tolmar") != 0)
        return 1;
    ++profile.keys;
    if (::strcasecmp(name, "RegNode") == 0)
        profile.regNode = value;
    else if (::strcasecmp(name, "ServAddr") == 0)
        profile.servAddr = value;
    else if (::strcasecmp(name, "EventEvAddr") == 0)
        profile.eventEvAddr = value;
    else if (::strcasecmp(name, "EventPort") == 0)
        profile.eventPort = value;
    else if (::strcasecmp(name, "SchemeName") == 0)
        profile.schemeName = value;
    return 1;
}

// The same values, kept by an inih handler.
Profile ReadInih(const std::string &path)
{
    Profile profile;
    if (::ini_parse(path.c_str(), KeepTolmarKeys, &profile) != 0)
        profile.keys = 0;
    profile.display = profile.schemeName;
    return profile;
}

bool AsGenerated(const Profile &profile)
{
    return profile.keys == 5 && profile.regNode == "Tolmar7" && profile.servAddr == "srv-042.branch.example:211"
        && profile.eventEvAddr.empty() && profile.eventPort == "7000" && profile.schemeName == "MAIN_042"
        && profile.display == "MAIN_042";
}

void BM_ProfileRead(benchmark::State &state)
{
    const std::string &path = ProfilePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadOurs(path));
    if (!AsGenerated(ReadOurs(path)))
        state.SkipWithError("the profile reads wrong");
}

void BM_ProfileReadInih(benchmark::State &state)
{
    const std::string &path = ProfilePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadInih(path));
    if (!AsGenerated(ReadInih(path)))
        state.SkipWithError("inih reads the profile wrong");
}

// Both in turns: the figures that the table of scripts/bench takes.
void BM_ProfileReadVsInih(benchmark::State &state)
{
    const std::string &path = ProfilePath();
    SideBySide pair("ours", "inih", kReadsPerTurn);
    auto reads = [&path](Profile (*read)(const std::string &)) {
        return [&path, read] {
            for (int i = 0; i < kReadsPerTurn; ++i)
                benchmark::DoNotOptimize(read(path));
        };
    };
    for (auto _ : state)
        pair.Turn(reads(ReadOurs), reads(ReadInih));
    if (!AsGenerated(ReadOurs(path)) || !AsGenerated(ReadInih(path)))
        state.SkipWithError("a reader reads the profile wrong");
    pair.Report(state);
}

} // namespace

BENCHMARK(BM_ProfileRead);
BENCHMARK(BM_ProfileReadInih);
BENCHMARK(BM_ProfileReadVsInih);
