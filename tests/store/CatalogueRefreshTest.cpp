// Following changes made elsewhere: the catalogue reads again only the
// entries it is told of, keeps the listing's order, keeps the cursor on its
// profile, and tells a bound view of each row alone.

#include "StoreFixture.h"

#include <filesystem>

namespace {

using Row = std::vector<std::string>;

// Records what a bound view is told, row by row.
class RowView : public MemTableObserver {
public:
    void DataSetChanged() override { told.push_back("reset"); }
    void CurrentChanged() override {}
    void RowInserting(int row) override { told.push_back("insert " + std::to_string(row)); }
    void RowInserted() override {}
    void RowRemoving(int row) override { told.push_back("remove " + std::to_string(row)); }
    void RowRemoved() override {}
    void RowChanged(int row) override { told.push_back("change " + std::to_string(row)); }
    std::vector<std::string> told;
};

class CatalogueRefreshTest : public StoreTest {
protected:
    std::string Add(const std::string &name, const std::string &scheme)
    {
        return Profile(name + ".ini", ProfileText(name, "", "", scheme));
    }
    // The display texts of the rows (walking them moves the cursor).
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const Row &row : Rows())
            names.push_back(row[6]);
        return names;
    }
    std::string CurrentFile() { return store->ConfigurationList()->FieldByName("FILENAME").AsString(); }
};

} // namespace

TEST_F(CatalogueRefreshTest, OnlyTheNamedEntriesAreReadAgain)
{
    Add("b", "SB");
    const std::string d = Add("d", "SD");
    Add("f", "SF");
    store->GetDirectoryConfigurationListExt("");
    MemTable &table = *store->ConfigurationList();
    table.MoveTo(1);   // d
    RowView view;
    table.AddObserver(&view);

    Add("A", "SA");                        // comes first, case-blind
    Add("e", "SE");                        // between d and f
    Profile("f.ini", ProfileText("f2", "", "", "SF2"));   // changed
    std::filesystem::remove(folders.profileFolder() + "/b.ini");
    Add("z", "SZ");                        // not named: not read
    Profile("notes.ini", "[Other]\r\nX=1\r\n");   // no profile: not listed
    store->RefreshProfiles({"A.ini", "e.ini", "f.ini", "b.ini", "notes.ini", "readme.txt", "../d.ini"});

    EXPECT_EQ(CurrentFile(), d);
    EXPECT_EQ(view.told, (std::vector<std::string>{"insert 0", "insert 3", "change 4", "remove 1"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"SA - A", "SD - d", "SE - e", "SF2 - f"}));

    // Nothing changed in a file named again: nothing is told.
    view.told.clear();
    store->RefreshProfiles({"f.ini", "d.ini"});
    EXPECT_TRUE(view.told.empty());
    // The cursor's own row goes: the cursor takes the next one.
    table.MoveTo(1);
    std::filesystem::remove(d);
    store->RefreshProfiles({"d.ini"});
    EXPECT_EQ(CurrentFile(), folders.profileFolder() + "/e.ini");
    table.RemoveObserver(&view);
}
