#include "ui/TDataSource.h"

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

int TDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->RecordCount();
}

QVariant TDataSource::data(const QModelIndex &index, int role) const
{
    if (!dataSet_ || !index.isValid() || index.row() >= dataSet_->RecordCount())
        return {};
    const int column = role - Qt::UserRole;
    if (column < 0 || column >= dataSet_->FieldCount())
        return {};
    return QString::fromStdString(dataSet_->Value(index.row(), column));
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
