#pragma once

// The data source that binds a list view to an in-memory table: a Qt item
// model whose rows are the table's rows and whose current row is the table's
// cursor, both ways. Role Qt::UserRole + n gives column n of a row. Over the
// connection catalogue a row also gives its connection name (the display
// role, which type-to-find searches) and the text a screen reader reads.

#include "platform/MemTable.h"

#include <QAbstractListModel>

#include <string>
#include <string_view>

class TDataSource : public QAbstractListModel, private MemTableObserver {
    Q_OBJECT

public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    // The table shown; nullptr detaches (the table must outlive the binding).
    void SetDataSet(MemTable *dataSet);
    MemTable *DataSet() const { return dataSet_; }

    // The role that gives the column `field`, or -1 without such a column.
    int FieldRole(const QString &field) const;
    // The value of `field` in `row`, as the table holds it; empty for none.
    std::string ValueAt(int row, std::string_view field) const;
    // The first row whose `field` holds `value`, or -1.
    int RowWith(std::string_view field, const std::string &value) const;

    // The connection name of a row (type-to-find matches its beginning).
    static constexpr int ConnectionNameRole = Qt::DisplayRole;
    // What a screen reader says of a row: "SCHEME - Connection, server address".
    static constexpr int SpokenRole = Qt::AccessibleTextRole;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

public slots:
    // Moves the table's cursor (from the view's current row).
    void SetCurrentRow(int row);

signals:
    // The table's cursor moved to `row` (-1 on an empty table).
    void currentRowChanged(int row);

private:
    void DataSetChanged() override;
    void CurrentChanged() override;
    // A row at a time: the view keeps its selection and its place.
    void RowInserting(int row) override;
    void RowInserted() override;
    void RowRemoving(int row) override;
    void RowRemoved() override;
    void RowChanged(int row) override;

    MemTable *dataSet_ = nullptr;
};
