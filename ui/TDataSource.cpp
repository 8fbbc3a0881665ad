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
        return QString::fromStdString(ConnectionNameOf(FieldValue(row, ProfileFormat::kFileName)));
    if (role == SpokenRole)
        return QString::fromStdString(FieldValue(row, ProfileFormat::kSchemeNameDisplay) + ", "
                                      + FieldValue(row, ProfileFormat::kServAddr));
    const int column = role - Qt::UserRole;
    if (column < 0 || column >= dataSet_->FieldCount())
        return {};
    return QString::fromStdString(dataSet_->Value(row, column));
}

std::string TDataSource::FieldValue(int row, const char *field) const
{
    const Field *column = dataSet_->FindField(field);
    return column ? dataSet_->Value(row, column->Index()) : std::string();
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
