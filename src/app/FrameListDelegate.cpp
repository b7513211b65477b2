#include "app/FrameListDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

#include "model/FrameList.h"

namespace spriteloom::app {

namespace {

bool IsSeparatorIndex(const QModelIndex& index) {
    return model::IsSeparator(index.data(Qt::DisplayRole).toString().toStdString());
}

}  // namespace

void FrameListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!IsSeparatorIndex(index)) {
        QStyleOptionViewItem frame = option;
        frame.textElideMode = Qt::ElideMiddle;
        QStyledItemDelegate::paint(painter, frame, index);
        return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, widget);

    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    QColor rule = selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Dark);
    const QRect r = option.rect.adjusted(4, 0, -4, 0);
    const int y = r.center().y();
    painter->fillRect(QRect(r.left(), y - 1, r.width(), 2), rule);
    painter->restore();
}

QSize FrameListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // One row as wide as the list: long paths are shortened instead of scrolled.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        size.setWidth(view->viewport()->width());
    }
    return size;
}

}  // namespace spriteloom::app
