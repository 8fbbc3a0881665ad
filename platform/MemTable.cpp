#include "platform/MemTable.h"

#include <algorithm>
#include <stdexcept>
#include <string>

Field::Field(MemTable &table, std::size_t column, std::string name, TFieldType type)
    : table_(table), column_(column), name_(std::move(name)), type_(type)
{
}

std::string Field::AsString() const
{
    if (table_.current_ < 0)
        return {};
    return table_.rows_[static_cast<std::size_t>(table_.current_)][column_];
}

void Field::SetAsString(std::string value)
{
    if (table_.current_ < 0)
        throw std::logic_error("Field " + name_ + ": the table has no current row");
    table_.rows_[static_cast<std::size_t>(table_.current_)][column_] = std::move(value);
}

MemTable::FieldDef &MemTable::AddFieldDef(std::string name, TFieldType type)
{
    return fieldDefs_.emplace_back(FieldDef{std::move(name), type});
}

Field &MemTable::CreateField(const FieldDef &def)
{
    if (!rows_.empty())
        throw std::logic_error("MemTable: columns are added to an empty table only");
    return *fields_.emplace_back(std::make_unique<Field>(*this, fields_.size(), def.Name, def.DataType));
}

Field *MemTable::FindField(std::string_view name)
{
    for (const auto &field : fields_)
        if (field->FieldName() == name)
            return field.get();
    return nullptr;
}

Field &MemTable::FieldByName(std::string_view name)
{
    if (Field *field = FindField(name))
        return *field;
    throw std::out_of_range("MemTable: no column " + std::string(name));
}

void MemTable::Open()
{
    // An opened table has no rows yet: a view sees nothing new.
    active_ = true;
}

void MemTable::Close()
{
    rows_.clear();
    current_ = -1;
    eof_ = true;
    active_ = false;
    NotifyDataSetChanged();
}

void MemTable::Append()
{
    if (!active_)
        throw std::logic_error("MemTable: Append on a closed table");
    rows_.emplace_back(fields_.size());
    current_ = static_cast<int>(rows_.size()) - 1;
    eof_ = false;
}

void MemTable::Post()
{
    if (!active_)
        throw std::logic_error("MemTable: Post on a closed table");
    NotifyDataSetChanged();
}

void MemTable::CheckRow(int row, bool end) const
{
    if (!active_)
        throw std::logic_error("MemTable: rows of a closed table");
    if (row < 0 || row > RecordCount() - (end ? 0 : 1))
        throw std::out_of_range("MemTable: no row " + std::to_string(row));
}

void MemTable::InsertRow(int row, std::vector<std::string> values)
{
    CheckRow(row, true);
    values.resize(fields_.size());
    Notify([row](MemTableObserver &o) { o.RowInserting(row); });
    rows_.insert(rows_.begin() + row, std::move(values));
    if (current_ >= row)
        ++current_;
    else if (current_ < 0)
        current_ = row;
    eof_ = false;
    Notify([](MemTableObserver &o) { o.RowInserted(); });
}

void MemTable::UpdateRow(int row, std::vector<std::string> values)
{
    CheckRow(row, false);
    values.resize(fields_.size());
    rows_[static_cast<std::size_t>(row)] = std::move(values);
    Notify([row](MemTableObserver &o) { o.RowChanged(row); });
}

void MemTable::DeleteRow(int row)
{
    CheckRow(row, false);
    Notify([row](MemTableObserver &o) { o.RowRemoving(row); });
    rows_.erase(rows_.begin() + row);
    if (current_ > row || current_ == RecordCount())
        --current_;
    eof_ = rows_.empty();
    Notify([](MemTableObserver &o) { o.RowRemoved(); });
}

void MemTable::First()
{
    if (rows_.empty())
        return;
    current_ = 0;
    eof_ = false;
    NotifyCurrentChanged();
}

void MemTable::Next()
{
    if (current_ + 1 < RecordCount()) {
        ++current_;
        NotifyCurrentChanged();
    } else {
        eof_ = true;
    }
}

bool MemTable::Eof() const
{
    return rows_.empty() || eof_;
}

void MemTable::MoveTo(int row)
{
    if (row < 0 || row >= RecordCount() || row == current_)
        return;
    current_ = row;
    eof_ = false;
    NotifyCurrentChanged();
}

const std::string &MemTable::Value(int row, int column) const
{
    return rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

void MemTable::DisableControls()
{
    ++disableCount_;
}

void MemTable::EnableControls()
{
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    NotifyDataSetChanged();
    NotifyCurrentChanged();
}

void MemTable::AddObserver(MemTableObserver *observer)
{
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void MemTable::RemoveObserver(MemTableObserver *observer)
{
    std::erase(observers_, observer);
}

template <typename Tell>
void MemTable::Notify(Tell &&tell)
{
    if (ControlsDisabled())
        return;
    for (MemTableObserver *observer : observers_)
        tell(*observer);
}

void MemTable::NotifyDataSetChanged()
{
    Notify([](MemTableObserver &o) { o.DataSetChanged(); });
}

void MemTable::NotifyCurrentChanged()
{
    Notify([](MemTableObserver &o) { o.CurrentChanged(); });
}
