#include "ui/TDataSource.h"

#include "store/ProfileFormat.h"
#include "store/ProfileName.h"

TDataSource::TDataSource(QObject *parent)
    : QAbstractListModel(parent)
{
}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(MemTable *dataSet)
{
    if (dataSet == dataSet_)
        return;
    beginResetModel();
    if (dataSet_)
        dataSet_->RemoveObserver(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AddObserver(this);
    endResetModel();
}

int TDataSource::FieldRole(const QString &field) const
{
    const Field *column = dataSet_ ? dataSet_->FindField(field.toStdString()) : nullptr;
    return column ? Qt::UserRole + column->Index() : -1;
}

std::string TDataSource::ValueAt(int row, std::string_view field) const
{
    const Field *column = dataSet_ ? dataSet_->FindField(field) : nullptr;
    if (!column || row < 0 || row >= dataSet_->RecordCount())
        return {};
    return dataSet_->Value(row, column->Index());
}

int TDataSource::RowWith(std::string_view field, const std::string &value) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (ValueAt(row, field) == value)
            return row;
    return -1;
}

int TDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->RecordCount();
}

QVariant TDataSource::data(const QModelIndex &index, int role) const
{
    if (!dataSet_ || !index.isValid() || index.row() >= dataSet_->RecordCount())
        return {};
    const int row = index.row();
    if (role == ConnectionNameRole)
        return QString::fromStdString(ConnectionNameOf(ValueAt(row, ProfileFormat::kFileName)));
    if (role == SpokenRole)
        return QString::fromStdString(ValueAt(row, ProfileFormat::kSchemeNameDisplay) + ", "
                                      + ValueAt(row, ProfileFormat::kServAddr));
    const int column = role - Qt::UserRole;
    if (column < 0 || column >= dataSet_->FieldCount())
        return {};
    return QString::fromStdString(dataSet_->Value(row, column));
}

void TDataSource::SetCurrentRow(int row)
{
    if (dataSet_)
        dataSet_->MoveTo(row);
}

void TDataSource::DataSetChanged()
{
    // The table tells once per listing, not once per row.
    beginResetModel();
    endResetModel();
}

void TDataSource::CurrentChanged()
{
    emit currentRowChanged(dataSet_ ? dataSet_->CurrentRow() : -1);
}

void TDataSource::RowInserting(int row)
{
    beginInsertRows({}, row, row);
}

void TDataSource::RowInserted()
{
    endInsertRows();
}

void TDataSource::RowRemoving(int row)
{
    beginRemoveRows({}, row, row);
}

void TDataSource::RowRemoved()
{
    endRemoveRows();
}

void TDataSource::RowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, 0));
}
