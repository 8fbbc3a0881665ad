#include "StoreFixture.h"

#include <filesystem>

namespace {

using Row = std::vector<std::string>;

// Counts what a bound view is told.
class CountingView : public MemTableObserver {
public:
    void DataSetChanged() override { ++resets; }
    void CurrentChanged() override { ++moves; }
    int resets = 0;
    int moves = 0;
};

} // namespace

using CatalogueTest = StoreTest;

TEST_F(CatalogueTest, ListsEveryProfileWithItsDisplayText)
{
    const std::string office = Profile("Office.ini", ProfileText("srv:211", "ev", "7000", "MAIN"));
    const std::string branch = Profile("branch.ini", ProfileText("b", "", "", "BR"));
    store->GetDirectoryConfigurationListExt("");
    // After a listing the cursor is on the first row.
    EXPECT_EQ(store->ConfigurationList()->CurrentRow(), 0);
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {branch, "Tolmar7", "b", "", "", "BR", "BR - branch"},
                          {office, "Tolmar7", "srv:211", "ev", "7000", "MAIN", "MAIN - Office"},
                      }));
}

TEST_F(CatalogueTest, ColumnsReadDependOnTheNumberOfKeys)
{
    const std::string folder = folders.profileFolder();
    const struct {
        const char *file;
        const char *content;
        Row expected;   // columns 2..7
    } cases[] = {
        // n keys: the key of column n is read, the key of column n + 1 is not.
        {"one-regnode.ini", "[Tolmar]\r\nRegNode=R\r\n", {"R", "", "", "", "", ""}},
        {"one-servaddr.ini", "[Tolmar]\r\nServAddr=A\r\n", {"", "", "", "", "", ""}},
        {"two-of-three.ini", "[Tolmar]\r\nEventEvAddr=E\r\nServAddr=A\r\n", {"", "A", "", "", "", ""}},
        {"three.ini", "[Tolmar]\r\nEventPort=P\r\nEventEvAddr=E\r\nRegNode=R\r\n", {"R", "", "E", "", "", ""}},
        {"four.ini", "[Tolmar]\r\nSchemeName=S\r\nEventPort=P\r\nRegNode=R\r\nServAddr=A\r\n",
         {"R", "A", "", "P", "", ""}},
        {"two.ini", "[Tolmar]\r\nSchemeName=S\r\nServAddr=A\r\n", {"", "A", "", "", "", ""}},
        {"five-others.ini", "[Tolmar]\r\na=1\r\nb=2\r\nc=3\r\nd=4\r\ne=5\r\n", {"", "", "", "", "", " - five-others"}},
        {"no-scheme.ini", "[Tolmar]\r\nRegNode=R\r\nServAddr=A\r\nEventEvAddr=E\r\nEventPort=P\r\nSchemeName=\r\n",
         {"R", "A", "E", "P", "", " - no-scheme"}},
        {"my.profile.ini", "[Tolmar]\r\nRegNode=R\r\nServAddr=A\r\nEventEvAddr=\r\nEventPort=\r\nSchemeName=M\r\n",
         {"R", "A", "", "", "M", "M - my.profile"}},
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(folder);
        Profile(c.file, c.content);
        store->GetDirectoryConfigurationListExt("");
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 1u) << c.file;
        EXPECT_EQ(rows[0][0], folder + "/" + c.file);
        EXPECT_EQ(Row(rows[0].begin() + 1, rows[0].end()), c.expected) << c.file;
    }
}

TEST_F(CatalogueTest, SkipsWhatIsNotAProfileAndListsHiddenAndReadOnlyOnes)
{
    Profile("NoSection.ini", "[Other]\r\nX=1\r\n");
    Profile("EmptySection.ini", "[Tolmar]\r\n");
    Profile("notes.txt", ProfileText("A", "", "", "TXT"));
    std::filesystem::create_directory(folders.profileFolder() + "/Folder.ini");
    const std::string hidden = Profile(".hidden.ini", ProfileText("A", "", "", "H"));
    const std::string readOnly = Profile("ReadOnly.INI", ProfileText("A", "", "", "R"));
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    store->GetDirectoryConfigurationListExt("");
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], hidden);
    EXPECT_EQ(rows[1][0], readOnly);
    EXPECT_EQ(rows[1][6], "R - ReadOnly");
}

TEST_F(CatalogueTest, ListingTwiceGivesEachProfileOnce)
{
    Profile("A.ini", ProfileText("A", "", "", "SA"));
    Profile("B.ini", ProfileText("B", "", "", "SB"));
    store->GetDirectoryConfigurationListExt("");
    store->GetDirectoryConfigurationListExt("");
    EXPECT_EQ(store->ConfigurationList()->RecordCount(), 2);
}

TEST_F(CatalogueTest, AnotherFolderCanBeListed)
{
    const std::string other = folders.root() + "/elsewhere";
    WriteFileBytes(other + "/X.ini", ProfileText("x", "", "", "SX"));
    Profile("A.ini", ProfileText("A", "", "", "SA"));
    store->GetDirectoryConfigurationListExt(other);
    EXPECT_EQ(Rows(), (std::vector<Row>{{other + "/X.ini", "Tolmar7", "x", "", "", "SX", "SX - X"}}));
}

TEST_F(CatalogueTest, MissingFolderGivesAnEmptyTableWithViewsEnabled)
{
    store->GetDirectoryConfigurationListExt(folders.root() + "/missing");
    MemTable &table = *store->ConfigurationList();
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.Eof());
    EXPECT_FALSE(table.ControlsDisabled());
}

TEST_F(CatalogueTest, AViewIsToldOnceToEmptyAndOnceToRefillNotPerRow)
{
    for (int i = 0; i < 20; ++i)
        Profile("P" + std::to_string(i) + ".ini", ProfileText("A", "", "", "S"));
    CountingView view;
    store->ConfigurationList()->AddObserver(&view);
    store->GetDirectoryConfigurationListExt("");
    EXPECT_EQ(view.resets, 2);
    EXPECT_EQ(view.moves, 1);
    store->ConfigurationList()->RemoveObserver(&view);
}
