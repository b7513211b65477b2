/*
 * Flows widgets left to right and starts a new row where the next one would not fit. Arrange holds
 * the row-breaking rules: heightForWidth runs it as a dry measurement and setGeometry runs it
 * again to move the items, so the height promised and the height used agree. Items that report
 * themselves empty, such as hidden widgets, take neither room nor spacing.
 */
#include "app/FlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace spriteloom::app {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items. takeAt returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// Only the width matters here, as Arrange never reads the height of the rectangle.
int FlowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // Spacing goes between items, not before the first: widths 40, 40 and 30 with spacing 6
        // give 122.
        width += (width > 0 ? spacing_ : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width, height).grownBy(m);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
    return size.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int FlowLayout::Arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // The rows first (which items, how high), then each item centred in its row.
    struct Row {
        std::vector<QLayoutItem*> items;
        int height = 0;
    };
    std::vector<Row> rows(1);
    int x = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // A row's first item is accepted however wide it is, so an oversized one cannot leave an
        // empty row behind. With width 100 and spacing 6, items of 40, 40 and 30 break before the
        // third, since 86 + 6 + 30 is 122.
        if (!rows.back().items.empty() && x + spacing_ + hint.width() > area.width()) {
            rows.emplace_back();
            x = 0;
        }
        x += (rows.back().items.empty() ? 0 : spacing_) + hint.width();
        rows.back().items.push_back(item);
        rows.back().height = std::max(rows.back().height, hint.height());
    }
    int y = area.top();
    for (const Row& row : rows) {
        if (row.items.empty()) continue;
        int left = area.left();
        for (QLayoutItem* item : row.items) {
            const QSize hint = item->sizeHint();
            if (place) item->setGeometry(QRect(QPoint(left, y + (row.height - hint.height()) / 2), hint));
            left += hint.width() + spacing_;
        }
        y += row.height + spacing_;
    }
    // The loop adds a spacing after the last row too, which is taken off here: two rows of 20 with
    // spacing 6 move y by 52, and the height is 46.
    const int height = y > area.top() ? y - spacing_ - area.top() : 0;
    const QMargins m = contentsMargins();
    return height + m.top() + m.bottom();
}

}  // namespace spriteloom::app
