#include "platform/MemTable.h"

#include <gtest/gtest.h>

namespace {

class Recorder : public MemTableObserver {
public:
    void DataSetChanged() override { events += 'D'; }
    void CurrentChanged() override { events += 'C'; }
    std::string events;
};

class MemTableTest : public ::testing::Test {
protected:
    MemTableTest()
    {
        for (const char *name : {"A", "B"})
            table.CreateField(table.AddFieldDef(name, TFieldType::ftString));
        table.AddObserver(&recorder);
    }
    ~MemTableTest() override { table.RemoveObserver(&recorder); }

    void AppendRow(const std::string &a, const std::string &b)
    {
        table.Append();
        table.FieldByName("A").SetAsString(a);
        table.FieldByName("B").SetAsString(b);
        table.Post();
    }

    MemTable table;
    Recorder recorder;
};

} // namespace

TEST_F(MemTableTest, KeepsRowsInAppendOrderAndWalksThem)
{
    table.Open();
    AppendRow("3", "x");
    AppendRow("1", "y");
    AppendRow("2", "z");
    ASSERT_EQ(table.RecordCount(), 3);
    std::string seen;
    for (table.First(); !table.Eof(); table.Next())
        seen += table.FieldByName("A").AsString() + table.FieldByName("B").AsString();
    EXPECT_EQ(seen, "3x1y2z");
    EXPECT_EQ(table.Value(1, 1), "y");
}

TEST_F(MemTableTest, CloseDiscardsRowsButKeepsColumns)
{
    table.Open();
    AppendRow("a", "b");
    table.Close();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.FieldCount(), 2);
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.FieldByName("A").AsString(), "");   // no row: an empty text
    table.Open();
    AppendRow("c", "d");
    table.First();
    EXPECT_EQ(table.FieldByName("A").AsString(), "c");
}

TEST_F(MemTableTest, EmptyTableAndClosedTableAreSafe)
{
    table.First();
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.CurrentRow(), -1);
    EXPECT_THROW(table.Append(), std::logic_error);
    EXPECT_THROW(table.FieldByName("A").SetAsString("x"), std::logic_error);
    EXPECT_THROW(table.FieldByName("Missing"), std::out_of_range);
    EXPECT_EQ(table.FindField("Missing"), nullptr);
}

TEST_F(MemTableTest, ViewsAreToldNothingWhileDisabledAndOnceAfter)
{
    table.Open();
    table.DisableControls();
    table.DisableControls();   // nested
    AppendRow("a", "b");
    AppendRow("c", "d");
    table.First();
    table.EnableControls();
    EXPECT_EQ(recorder.events, "");
    table.EnableControls();
    EXPECT_EQ(recorder.events, "DC");
    table.EnableControls();   // one too many changes nothing
    EXPECT_EQ(recorder.events, "DC");
}

TEST_F(MemTableTest, CursorMovesAreToldAndOutOfRangeIgnored)
{
    table.Open();
    table.DisableControls();
    AppendRow("a", "b");
    AppendRow("c", "d");
    table.EnableControls();
    recorder.events.clear();
    // The cursor stays on the row appended last.
    EXPECT_EQ(table.CurrentRow(), 1);
    table.MoveTo(0);
    table.MoveTo(0);    // already there
    table.MoveTo(5);
    table.MoveTo(-1);
    EXPECT_EQ(recorder.events, "C");
    EXPECT_EQ(table.FieldByName("A").AsString(), "a");
    table.Close();
    EXPECT_EQ(recorder.events, "CD");
}
