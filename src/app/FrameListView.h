#pragma once

#include <QList>
#include <QListWidget>
#include <QStringList>
#include <optional>

namespace spriteloom::app {

// The main window's list control (ListBox1): several rows selectable, rows dragged to another
// place, files dropped from a file manager. It changes no rows itself: a drop is reported, and
// the window redraws the rows from its workspace.
class FrameListView : public QListWidget {
    Q_OBJECT
public:
    explicit FrameListView(QWidget* parent = nullptr);

    // The mime type of rows dragged within this list.
    static constexpr const char* RowsMimeType = "application/x-spriteloom-frame-rows";
    // The drag data of `rows` (this list's rows, to be moved within it).
    QMimeData* RowsMimeData(const QList<int>& rows) const;

    // The row before which a drop at `position` (viewport coordinates) puts rows: the row under
    // it when the position is in its upper half, the next one in its lower half, the end below
    // the last row.
    int DropRowAt(const QPoint& position) const;

signals:
    // Rows of this list dropped to stand before `before` (a row of the list as it is; count()
    // for the end).
    void rowsDropped(const QList<int>& rows, int before);
    // Local files dropped from elsewhere, in the order they came.
    void filesDropped(const QStringList& files);

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The rows of a drag that came from this list; none for anything else.
    std::optional<QList<int>> OwnRows(const QMimeData* data) const;
    static QStringList LocalFiles(const QMimeData* data);
    QByteArray token_;  // tells this list's drags from another window's
};

}  // namespace spriteloom::app
