#pragma once

// The in-memory table behind the connection catalogue: text columns defined
// once, rows kept in the order they were appended, a cursor, and the
// notifications that bound views follow (a Qt model on the list screen).

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class TFieldType { ftString };

class MemTable;

// One column of the table, reading and writing the current row.
class Field {
public:
    Field(MemTable &table, std::size_t column, std::string name, TFieldType type);

    const std::string &FieldName() const { return name_; }
    // The column's place in the table, counted from 0.
    int Index() const { return static_cast<int>(column_); }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }

    // The current row's value; the empty text on an empty or closed table.
    std::string AsString() const;
    // Sets the current row's value; throws std::logic_error without a row.
    void SetAsString(std::string value);

private:
    MemTable &table_;
    std::size_t column_;
    std::string name_;
    TFieldType type_;
    int size_ = 0;
};

// What a bound view is told. Nothing is told while controls are disabled.
class MemTableObserver {
public:
    virtual ~MemTableObserver() = default;
    // The rows changed as a whole: read them all again.
    virtual void DataSetChanged() = 0;
    // The cursor moved to another row.
    virtual void CurrentChanged() = 0;
    // One row is about to come in at `row` or go from it, and has; or one
    // row's values changed. A view that follows rows one by one keeps its
    // selection and its place; by default a view reads everything again.
    virtual void RowInserting(int /*row*/) {}
    virtual void RowInserted() { DataSetChanged(); }
    virtual void RowRemoving(int /*row*/) {}
    virtual void RowRemoved() { DataSetChanged(); }
    virtual void RowChanged(int /*row*/) { DataSetChanged(); }
};

class MemTable {
public:
    struct FieldDef {
        std::string Name;
        TFieldType DataType;
    };

    MemTable() = default;
    MemTable(const MemTable &) = delete;
    MemTable &operator=(const MemTable &) = delete;

    // Column definitions, and the columns made from them: a column lives as
    // long as the table, through every Close and Open.
    FieldDef &AddFieldDef(std::string name, TFieldType type);
    Field &CreateField(const FieldDef &def);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    Field &Fields(int index) { return *fields_.at(static_cast<std::size_t>(index)); }
    Field *FindField(std::string_view name);
    // Throws std::out_of_range for an unknown column.
    Field &FieldByName(std::string_view name);

    // Open makes the table usable; Close discards every row.
    void Open();
    void Close();
    bool Active() const { return active_; }

    // A new row at the end, every column empty, and the cursor on it; Post
    // stores it. Both throw std::logic_error on a closed table.
    void Append();
    void Post();

    // One row at a time, for a table that follows changes made elsewhere:
    // a row comes in at `row`, is replaced, or goes. The cursor stays on the
    // row it was on (on the next one when its own goes), and the views are
    // told of that row alone.
    void InsertRow(int row, std::vector<std::string> values);
    void UpdateRow(int row, std::vector<std::string> values);
    void DeleteRow(int row);

    void First();
    void Next();
    bool Eof() const;
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    // The cursor's row, counted from 0; -1 on an empty table.
    int CurrentRow() const { return current_; }
    // Moves the cursor to `row` (ignored when out of range).
    void MoveTo(int row);
    // A value without moving the cursor, for views; a whole row.
    const std::string &Value(int row, int column) const;
    const std::vector<std::string> &RowValues(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    // Suspend and resume the notifications; they nest. The last
    // EnableControls tells the views once that everything may have changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    void AddObserver(MemTableObserver *observer);
    void RemoveObserver(MemTableObserver *observer);

private:
    friend class Field;

    void NotifyDataSetChanged();
    void NotifyCurrentChanged();
    template <typename Tell>
    void Notify(Tell &&tell);
    void CheckRow(int row, bool end) const;

    std::vector<FieldDef> fieldDefs_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<MemTableObserver *> observers_;
    bool active_ = false;
    bool eof_ = true;
    int current_ = -1;
    int disableCount_ = 0;
};
