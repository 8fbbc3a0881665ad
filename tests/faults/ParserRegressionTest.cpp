// Faults that fuzzing found in the parsers, replayed through the store so
// that the suite keeps them fixed.

#include "faults/FaultFixture.h"

#include "platform/IniFile.h"
#include "platform/TextCodec.h"

namespace {

std::string Utf16Le(const std::string &text)
{
    return TextCodec::Encode(text, TextEncoding::Utf16LE);
}

} // namespace

using ParserRegressionTest = FaultStoreTest;

// A UTF-16 profile cut off one byte into its "]": saving it made the cut
// line "[Tolmar]" on its way to adding a section "[Tolmar]" of its own, so
// the file had the section twice, the keys below the second, and every read
// (which takes the first) found none of them: the saved connection vanished
// from the list.
TEST_F(ParserRegressionTest, SavingAUtf16ProfileCutInsideItsHeaderWritesTheSectionOnce)
{
    const std::string path = Profile("Cut.ini", ReadFileBytes(FixturePath("ini/utf16le-cut-header.ini")));
    auto store = NewStore();
    store->GetDirectoryConfigurationListExt("");
    EXPECT_TRUE(Rows(*store).empty());

    EXPECT_EQ(store->AddScheme("Cut", "S", "srv", "ev", "1", path), path);
    EXPECT_EQ(ReadFileBytes(path), "\xFF\xFE" + Utf16Le(ProfileText("srv", "ev", "1", "S")));
    store->GetDirectoryConfigurationListExt("");
    EXPECT_EQ(Rows(*store), (std::vector<std::vector<std::string>>{
                                {path, "Tolmar7", "srv", "ev", "1", "S", "S - Cut"}}));
}
