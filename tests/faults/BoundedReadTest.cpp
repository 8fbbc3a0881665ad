// Whatever another user leaves in the shared folder costs a listing bounded
// memory and time: a 100 GB sparse file, a link to an endless kernel file,
// 32 MB of line ends. Measured as the child's peak memory and time against
// the same listing without them (ratios, not absolute figures), and shown to
// reach no caller as an error.

#include "faults/FaultFixture.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using BoundedReadTest = FaultStoreTest;

struct Cost {
    long maxRssKb = 0;
    double seconds = 0;
};

} // namespace

TEST_F(BoundedReadTest, WhatOthersLeaveCostsBoundedMemoryAndTime)
{
    // Two folders with the same 300 profiles, the second with the bad
    // entries too; both made before anything is measured, so that the two
    // children start from the same parent.
    const std::string plain = folders.root() + "/plain";
    const std::string bad = folders.profileFolder();
    for (const std::string &folder : {plain, bad}) {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 300; ++i)
            WriteFileBytes(folder + "/P" + std::to_string(i) + ".ini", ProfileText("srv:211", "", "7000", "S"));
    }
    const std::string huge = bad + "/Huge.ini";
    WriteFileBytes(huge, "[Tolmar]\r\nSchemeName=X\r\n");
    std::filesystem::resize_file(huge, std::uintmax_t(100) << 30);
    WriteFileBytes(bad + "/Gigabyte.ini", "");
    std::filesystem::resize_file(bad + "/Gigabyte.ini", std::uintmax_t(1) << 30);
    std::filesystem::create_symlink("/proc/self/pagemap", bad + "/Endless.ini");
    {
        std::ofstream newlines(bad + "/Newlines.ini", std::ios::binary);
        const std::string megabyte(1 << 20, '\n');
        for (int i = 0; i < 32; ++i)
            newlines << megabyte;
    }
    // Just within what a read takes, in both folders: a profile of a million
    // line ends is read, and costs memory by its bytes, not by its lines.
    const std::string head = "[Tolmar]\r\nSchemeName=L\r\n";
    for (const std::string &folder : {plain, bad})
        WriteFileBytes(folder + "/Lines.ini", head + std::string(FileSystem::kReadLimit - head.size(), '\n'));

    // Lists the folder and asks for the active profile, in a child; the
    // pointer names a profile of the folder (in the bad one, the huge file).
    auto measure = [&](const std::string &folder, const std::string &active, std::size_t profiles) {
        WriteFileBytes(folders.registryFile(), PointerFile(active));
        const auto start = std::chrono::steady_clock::now();
        const ChildOutcome outcome = RunInChild({}, [&] {
            TSysSchemeListManager store(folders.root() + "/bin/tool", folder);
            store.GetDirectoryConfigurationListExt("");
            EXPECT_EQ(Rows(store).size(), profiles);
            int code = 0;
            EXPECT_NO_THROW(store.GetActiveSchemeCaption(code));
        });
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
        return Cost{outcome.maxRssKb,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    };
    const Cost without = measure(plain, plain + "/P0.ini", 301);
    const Cost with = measure(bad, huge, 301);
    EXPECT_LT(with.maxRssKb, without.maxRssKb * 3 / 2) << "peak memory " << with.maxRssKb << " kB against "
                                                        << without.maxRssKb;
    EXPECT_LT(with.seconds, without.seconds * 3 + 0.05) << with.seconds << " s against " << without.seconds;

    // A save into a file over the limit refuses, and says why.
    auto store = NewStore();
    try {
        store->AddScheme("Huge", "S", "A", "", "", huge);
        ADD_FAILURE() << "a file over the limit was written";
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.Error(), EFBIG);
    }
    EXPECT_EQ(std::filesystem::file_size(huge), std::uintmax_t(100) << 30);
    int code = 1;
    EXPECT_EQ(store->GetActiveSchemeName(code), "");
    EXPECT_EQ(code, 0);
}
