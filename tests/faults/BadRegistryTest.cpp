// Registry files that no program of ours wrote: empty, binary, cut off in a
// value line or in a key line, and with our key twice. Reading the pointer
// gives a clear answer (the pointer or none), setting it keeps every other
// line, and nothing else is written.

#include "faults/FaultFixture.h"

#include "platform/RegDocument.h"

#include <functional>

namespace {

std::string ReplaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct RegistryCase {
    const char *fixture;
    std::string pointerBefore;   // what GetActiveScheme gives before the write ("" for none)
    // The file after SetActiveScheme("Good.ini"), from the file before and
    // the pointer line written.
    std::function<std::string(const std::string &before, const std::string &pointerLine)> after;
};

using BadRegistryTest = FaultStoreTest;

} // namespace

TEST_F(BadRegistryTest, ThePointerReadsClearlyAndASetKeepsEveryOtherLine)
{
    const std::string good = Profile("Good.ini", ProfileText("g", "", "", "SG"));
    Profile("Old.ini", ProfileText("o", "", "", "SO"));
    const std::string truncated = "\"Tolmar7ActiveConfiguration\"=\"/var/lib/Tolmar7/Tolm";
    const RegistryCase cases[] = {
        {"empty.reg", "", [](const std::string &, const std::string &line) { return kRegistryHead + kOurKeyLine + line; }},
        // What is not understood is kept byte for byte; our key goes after it.
        {"binary.reg", "",
         [](const std::string &before, const std::string &line) { return before + "\n\n" + kOurKeyLine + line; }},
        // A value cut short is no string: no pointer, and the set replaces it.
        {"truncated-value.reg", "",
         [&](const std::string &before, const std::string &line) {
             return before.substr(0, before.size() - truncated.size()) + line;
         }},
        // A key line cut short names no key: ours is added after it.
        {"truncated-key.reg", "",
         [](const std::string &before, const std::string &line) { return before + "\n\n" + kOurKeyLine + line; }},
        // The first copy of the key counts, for reading and for writing.
        {"key-twice.reg", InProfiles("Old.ini"),
         [&](const std::string &before, const std::string &line) {
             const std::string old = "\"Tolmar7ActiveConfiguration\"=\"" + InProfiles("Old.ini") + "\"\n";
             return before.substr(0, before.find(old)) + line + before.substr(before.find(old) + old.size());
         }},
    };
    for (const RegistryCase &c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string before =
            ReplaceAll(ReadFileBytes(FixturePath(std::string("bad-input/") + c.fixture)), "PROFILES", folders.profileFolder());
        WriteFileBytes(folders.registryFile(), before);
        const FolderSnapshot profiles(folders.profileFolder());
        const FolderSnapshot outside = Outside();

        auto store = NewStore();
        int code = 1;
        EXPECT_EQ(store->GetActiveScheme(code), c.pointerBefore);
        EXPECT_EQ(code, c.pointerBefore.empty() ? -1 : 0);
        EXPECT_EQ(store->GetActiveSchemeName(code), c.pointerBefore.empty() ? "" : "SO");

        ASSERT_EQ(store->SetActiveScheme("Good.ini"), 0);
        const std::string after = ReadFileBytes(folders.registryFile());
        EXPECT_EQ(after, c.after(before, "\"" + kPointerName + "\"=\"" + good + "\"\n"));
        EXPECT_EQ(store->GetActiveScheme(code), good);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(RegDocument::Parse(after).ToText(), after);

        EXPECT_EQ(FolderEntries(RegistryFolder()), std::vector<std::string>{"registry.reg"});
        EXPECT_TRUE(FolderSnapshot::Same(profiles, FolderSnapshot(folders.profileFolder())));
        EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
    }
}
