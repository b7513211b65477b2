#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace spriteloom::app {

// Draws the entries of the frame list. A frame entry is its mark and its path, shortened in the
// middle when it is wider than the list so that the file name stays in view. A GroupSeparator
// keeps its text (94 '-') but is drawn as a rule across the whole row, so the list reads as
// groups, with what the group is (GroupTextRole: "Group 2: id 5, Death, 7 frames") written
// into the rule.
class FrameListDelegate : public QStyledItemDelegate {
public:
    // The item data role of a separator row's group text.
    static constexpr int GroupTextRole = Qt::UserRole + 1;
    // True on a separator row whose group has the id of another group: its text is red.
    static constexpr int SameIdRole = Qt::UserRole + 2;
    // The red of such a group's text.
    static QColor SameIdColour() { return QColor(0xc0, 0x10, 0x10); }

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace spriteloom::app
