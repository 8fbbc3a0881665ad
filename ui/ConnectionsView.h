#pragma once

// The list of connections: one entry per row of the bound data source,
// shown as lines stacked in the entry (the display name over the server
// address; the port line is kept but hidden). Whole entries are selected,
// one at a time, and the selection follows the table's cursor both ways.
// Every visible cell goes through the customDrawCell hook.

#include "ui/CellViewInfo.h"

#include <QListView>
#include <QString>

class TDataSource;

class ConnectionsView : public QListView {
    Q_OBJECT
    // The fields of the three lines of an entry.
    Q_PROPERTY(QString line1Field MEMBER line1Field_)
    Q_PROPERTY(QString line2Field MEMBER line2Field_)
    Q_PROPERTY(QString line3Field MEMBER line3Field_)
    Q_PROPERTY(bool line3Visible MEMBER line3Visible_)
    // The styles: the content (first line) and the sub-note (the others).
    Q_PROPERTY(QColor contentBackground MEMBER contentBackground_)
    Q_PROPERTY(QString contentFontFamily MEMBER contentFontFamily_)
    Q_PROPERTY(int contentFontPixelSize MEMBER contentFontPixelSize_)
    Q_PROPERTY(QColor contentTextColor MEMBER contentTextColor_)
    Q_PROPERTY(QString subNoteFontFamily MEMBER subNoteFontFamily_)
    Q_PROPERTY(int subNoteFontPixelSize MEMBER subNoteFontPixelSize_)
    Q_PROPERTY(QColor subNoteTextColor MEMBER subNoteTextColor_)
    // Shown over an empty list.
    Q_PROPERTY(QString noDataText MEMBER noDataText_)

public:
    explicit ConnectionsView(QWidget *parent = nullptr);

    void SetDataSource(TDataSource *dataSource);
    TDataSource *DataSource() const { return dataSource_; }

    // The cells of one entry, before any hook has seen them.
    QList<CellViewInfo> Cells(const QModelIndex &index, const QRect &entry, bool selected) const;
    int EntryHeight() const;

    // Runs the hook for a cell; paints it with the style's colours when no
    // hook says it is done.
    void DrawCell(QPainter &canvas, CellViewInfo &cell);

signals:
    void customDrawCell(QObject *Sender, QPainter *ACanvas, CellViewInfo *AViewInfo, bool *ADone);
    // A double-click on an entry, or Enter on the current one.
    void cellDblClick(const QModelIndex &index);
    // The context menu asked for (right button, or the Menu key on the
    // current entry), to be shown at `globalPos`; `index` is the entry, made
    // current, or invalid off the entries.
    void contextPopup(const QModelIndex &index, const QPoint &globalPos);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int LineHeight(int line) const;
    QFont LineFont(int line) const;

    TDataSource *dataSource_ = nullptr;
    QString line1Field_, line2Field_, line3Field_;
    bool line3Visible_ = false;
    QColor contentBackground_{229, 229, 229};
    QString contentFontFamily_ = QStringLiteral("Segoe UI");
    int contentFontPixelSize_ = 15;
    QColor contentTextColor_{0, 0, 0};
    QString subNoteFontFamily_ = QStringLiteral("Segoe UI");
    int subNoteFontPixelSize_ = 11;
    QColor subNoteTextColor_{105, 105, 105};
    QString noDataText_ = QStringLiteral(" ");
};
