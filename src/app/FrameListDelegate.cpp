/*
 * Paints list rows in two ways, chosen by the row's display text: frame rows go to the stock
 * delegate with middle elision, separator rows become a horizontal rule with an optional bold
 * caption set into it. The caption and its warning colour come from item data roles, so the
 * model's separator text itself is never shown. Row height stays the stock one, while the width is
 * tied to the viewport.
 */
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
    // Fills in the row's own data and state, so that the panel drawn below shows the same
    // background and selection as an ordinary row.
    initStyleOption(&base, index);
    base.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, widget);

    // The view uses this painter for other rows too, so the font and pen set below must be undone
    // by the restore at the end.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QColor rule =
        selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Dark);
    const QColor ink = selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text);
    const QRect r = option.rect.adjusted(4, 0, -4, 0);
    const int y = r.center().y();
    // The group's text in the middle of the rule, a short stretch of rule on its left.
    const QString group = index.data(GroupTextRole).toString();
    // Without a group text the rule runs unbroken.
    if (group.isEmpty()) {
        painter->fillRect(QRect(r.left(), y - 1, r.width(), 2), rule);
    } else {
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        constexpr int lead = 14, gap = 5;
        // The last 10 pixels keep a stub of rule to the right of the longest caption. In a row 200
        // wide, r is 192 and the room 158, so a caption filling it leaves exactly 10 pixels of
        // rule.
        const int room = r.width() - lead - 2 * gap - 10;
        const QString shown = metrics.elidedText(group, Qt::ElideRight, room);
        const int textLeft = r.left() + lead + gap;
        const int textWidth = metrics.horizontalAdvance(shown);
        painter->fillRect(QRect(r.left(), y - 1, lead, 2), rule);
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 in the width.
        painter->fillRect(QRect(textLeft + textWidth + gap, y - 1, r.right() - (textLeft + textWidth + gap) + 1, 2),
                          rule);
        // Selection wins over the red, so the caption keeps the palette's contrast with the
        // highlight.
        painter->setPen(index.data(SameIdRole).toBool() && !selected ? SameIdColour() : ink);
        painter->drawText(QRect(textLeft, option.rect.top(), textWidth + 1, option.rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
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
