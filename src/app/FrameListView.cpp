/*
 * Turns drags over the list into two signals, rowsDropped and filesDropped, without touching a
 * row. A drag that starts here carries the list's token and the row numbers as text. The enter,
 * move and drop handlers all ask OwnRows() first and LocalFiles() second, so a drag with this
 * list's token is never treated as files. The receiver of the signals has to make the change and
 * refill the list.
 */
#include "app/FrameListView.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <optional>

namespace spriteloom::app {

FrameListView::FrameListView(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropOverwriteMode(false);
    // Process id plus object address: the id keeps two running programs apart, the address two
    // lists in the same one.
    token_ = QByteArray::number(QCoreApplication::applicationPid()) + ":" +
             QByteArray::number(reinterpret_cast<quintptr>(this));
}

// The token comes first and each row follows after a space, so rows 2 and 5 give "<token> 2 5".
// The object is new and passes to the caller.
QMimeData* FrameListView::RowsMimeData(const QList<int>& rows) const {
    auto* data = new QMimeData;
    QByteArray bytes = token_;
    for (int row : rows) bytes += " " + QByteArray::number(row);
    data->setData(RowsMimeType, bytes);
    return data;
}

QMimeData* FrameListView::mimeData(const QList<QListWidgetItem*>& items) const {
    QList<int> rows;
    for (const QListWidgetItem* item : items) rows << row(item);
    // The items need not come in list order, so the rows are sorted to travel from top to bottom.
    std::sort(rows.begin(), rows.end());
    return RowsMimeData(rows);
}

QStringList FrameListView::mimeTypes() const { return {RowsMimeType, "text/uri-list"}; }

Qt::DropActions FrameListView::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }

// Splits what RowsMimeData() wrote and skips parts that are not numbers. A matching token without
// rows gives an empty list, not nullopt, so the drag still counts as this list's own.
std::optional<QList<int>> FrameListView::OwnRows(const QMimeData* data) const {
    if (!data || !data->hasFormat(RowsMimeType)) return std::nullopt;
    const QList<QByteArray> parts = data->data(RowsMimeType).split(' ');
    if (parts.isEmpty() || parts.front() != token_) return std::nullopt;
    QList<int> rows;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        if (ok) rows << value;
    }
    return rows;
}

QStringList FrameListView::LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// For a row covering y 40 to 59 the centre is 49: a drop at 48 goes before the row, one at 49
// after it.
int FrameListView::DropRowAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return count();
    const QRect rect = visualRect(index);
    return position.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void FrameListView::dragEnterEvent(QDragEnterEvent* event) {
    if (OwnRows(event->mimeData())) {
        QListWidget::dragEnterEvent(event);
        return;
    }
    // Files (or anything else): taken or refused as when they move over the list.
    dragMoveEvent(event);
}

void FrameListView::dragMoveEvent(QDragMoveEvent* event) {
    if (OwnRows(event->mimeData())) {
        // The base class draws where the rows would go.
        QListWidget::dragMoveEvent(event);
        // Set after the base class has run, so that its own verdict on the spot under the pointer
        // does not decide whether the drag is taken.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        // Files go after the selection wherever they are dropped.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void FrameListView::dropEvent(QDropEvent* event) {
    // The base class's dropEvent() is not called, so the auto-scroll, the dragging state and the
    // drop indicator it would clear up are ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (const std::optional<QList<int>> rows = OwnRows(event->mimeData())) {
        // Copy, not move, as far as the drag is concerned: the window moves the rows in its
        // workspace and redraws them, and the drag must not remove anything afterwards.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // The rows are numbered as the list stands before the move, and so is the target; the
        // receiver must allow for the shift when it takes rows out.
        emit rowsDropped(*rows, DropRowAt(event->position().toPoint()));
        return;
    }
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDropped(files);
}

}  // namespace spriteloom::app
