#include "ui/ConnectionsView.h"

#include "ui/TDataSource.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Paints an entry cell by cell through the view's hook.
class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(ConnectionsView *view)
        : QStyledItemDelegate(view), view_(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        for (CellViewInfo &cell : view_->Cells(index, option.rect, selected)) {
            painter->save();
            view_->DrawCell(*painter, cell);
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), view_->EntryHeight()};
    }

private:
    ConnectionsView *view_;
};

} // namespace

ConnectionsView::ConnectionsView(QWidget *parent)
    : QListView(parent)
{
    setItemDelegate(new EntryDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every entry has the same height: the view can skip measuring thousands.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ConnectionsView::SetDataSource(TDataSource *dataSource)
{
    dataSource_ = dataSource;
    setModel(dataSource);
    if (!dataSource)
        return;
    connect(dataSource, &TDataSource::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        const QModelIndex index = model()->index(row, 0);
        if (currentIndex() != index)
            setCurrentIndex(index);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, dataSource,
            [dataSource](const QModelIndex &current) {
                if (current.isValid())
                    dataSource->SetCurrentRow(current.row());
            });
    // After a reset the view has no current entry; take the table's.
    connect(dataSource, &QAbstractItemModel::modelReset, this, [this, dataSource] {
        if (const MemTable *table = dataSource->DataSet(); table && table->CurrentRow() >= 0)
            setCurrentIndex(model()->index(table->CurrentRow(), 0));
    });
}

QFont ConnectionsView::LineFont(int line) const
{
    QFont font(line == 0 ? contentFontFamily_ : subNoteFontFamily_);
    font.setPixelSize(line == 0 ? contentFontPixelSize_ : subNoteFontPixelSize_);
    return font;
}

int ConnectionsView::LineHeight(int line) const
{
    // Room for the font with a little air, never less than the form's layout.
    const int minimum = line == 0 ? 22 : 18;
    return std::max(minimum, QFontMetrics(LineFont(line)).height() + 2);
}

int ConnectionsView::EntryHeight() const
{
    return LineHeight(0) + LineHeight(1) + (line3Visible_ ? LineHeight(2) : 0);
}

QList<CellViewInfo> ConnectionsView::Cells(const QModelIndex &index, const QRect &entry, bool selected) const
{
    QList<CellViewInfo> cells;
    if (!dataSource_)
        return cells;
    const QString fields[] = {line1Field_, line2Field_, line3Field_};
    const int lines = line3Visible_ ? 3 : 2;
    int top = entry.top();
    for (int line = 0; line < lines; ++line) {
        CellViewInfo cell;
        cell.Row = index.row();
        cell.Line = line;
        cell.Selected = selected;
        cell.Bounds = QRect(entry.left(), top, entry.width(), LineHeight(line));
        cell.Text = index.data(dataSource_->FieldRole(fields[line])).toString();
        cell.Font = LineFont(line);
        cell.Background = contentBackground_;
        cell.TextColor = line == 0 ? contentTextColor_ : subNoteTextColor_;
        // The name sits on the bottom of its line, close to the address under it;
        // the port line is right-aligned at its top.
        cell.Alignment = line == 0 ? (Qt::AlignLeft | Qt::AlignBottom)
                       : line == 1 ? (Qt::AlignLeft | Qt::AlignVCenter)
                                   : (Qt::AlignRight | Qt::AlignTop);
        cells.append(cell);
        top += cell.Bounds.height();
    }
    return cells;
}

void ConnectionsView::DrawCell(QPainter &canvas, CellViewInfo &cell)
{
    bool done = false;
    emit customDrawCell(this, &canvas, &cell, &done);
    if (!done)
        cell.Paint(canvas);
}

void ConnectionsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit cellDblClick(index);
}

void ConnectionsView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit cellDblClick(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void ConnectionsView::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard the menu opens under the current entry's first
    // letters; from the mouse where it was clicked (in the viewport).
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex index = currentIndex();
        const QRect entry = index.isValid() ? visualRect(index) : QRect();
        const QPoint at = index.isValid() ? QPoint(entry.left() + 10, entry.center().y()) : viewport()->rect().center();
        emit contextPopup(index, viewport()->mapToGlobal(at));
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        setCurrentIndex(index);
    emit contextPopup(index, event->globalPos());
}

void ConnectionsView::paintEvent(QPaintEvent *event)
{
    QPainter(viewport()).fillRect(viewport()->rect(), contentBackground_);
    QListView::paintEvent(event);
    if (model() && model()->rowCount() == 0 && !noDataText_.trimmed().isEmpty()) {
        QPainter painter(viewport());
        painter.setFont(LineFont(0));
        painter.setPen(contentTextColor_);
        painter.drawText(viewport()->rect(), Qt::AlignCenter, noDataText_);
    }
}
