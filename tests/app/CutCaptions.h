#pragma once

// Whether a window shows every control's caption whole: a button, a check box or a box narrower
// than its caption needs, or reaching out of the window (or of the part of the window it sits
// in), shows a part of it. And the size the viewer opens at beside the main window.

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <string>
#include <vector>

#include "app/ViewerWindow.h"
#include "app/WindowPlacement.h"

namespace spriteloom::testing {

// The width a control needs to show its caption whole (0 for a control that shows none).
inline int CaptionWidth(const QWidget& w) {
    const QFontMetrics fm = w.fontMetrics();
    if (const auto* button = qobject_cast<const QPushButton*>(&w)) {
        // The style's room around the text, without the least width some styles give any button.
        QStyleOptionButton option;
        option.initFrom(button);
        return w.style()->sizeFromContents(QStyle::CT_PushButton, &option, fm.size(Qt::TextShowMnemonic, button->text()), &w)
            .width();
    }
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w)) return w.sizeHint().width();
    if (const auto* box = qobject_cast<const QComboBox*>(&w)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.currentText = box->currentText();
        return w.style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                           QSize(fm.horizontalAdvance(box->currentText()), fm.height()), &w)
            .width();
    }
    return 0;
}

// The controls of `window` whose caption is cut, each as "PlayButton: 52 of 66 px" or
// "LoopBox: outside the window".
inline std::vector<std::string> CutCaptions(QWidget& window) {
    std::vector<std::string> cut;
    const auto nameOf = [](const QWidget* w) {
        return w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString();
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        // A part of the window given less room than its controls need lies partly under its
        // neighbour (a splitter's pane) or past the window's edge.
        if (QLayout* layout = w->layout(); layout && w->width() < layout->minimumSize().width()) {
            cut.push_back(nameOf(w) + ": " + std::to_string(w->width()) + " of the " +
                          std::to_string(layout->minimumSize().width()) + " px its controls need");
            continue;
        }
        const int needed = CaptionWidth(*w);
        if (needed == 0) continue;
        const std::string name = nameOf(w);
        if (w->width() < needed) {
            cut.push_back(name + ": " + std::to_string(w->width()) + " of " + std::to_string(needed) + " px");
            continue;
        }
        // Within every widget around it, up to the window.
        for (QWidget* around = w->parentWidget(); around; around = around->parentWidget()) {
            const QRect at(w->mapTo(around, QPoint(0, 0)), w->size());
            if (!around->rect().contains(at)) {
                cut.push_back(name + ": outside " + nameOf(around));
                break;
            }
            if (around == &window) break;
        }
    }
    return cut;
}

// A screen's free area and the main window's size on it, where the viewer opens beside it.
struct ScreenBeside {
    const char* name;
    QRect free;       // the screen less its panel
    QSize mainWindow; // empty: the main window's classic size
};

inline const std::vector<ScreenBeside>& SmallScreens() {
    static const std::vector<ScreenBeside> screens = {
        {"1280 x 800, the main window at its classic size", QRect(0, 0, 1280, 770), QSize()},
        {"1920 x 1080, the main window at 1200 x 800", QRect(0, 0, 1920, 1050), QSize(1200, 800)},
    };
    return screens;
}

// The size the viewer opens at beside a main window of `mainWindow` at the top left of `free`
// (ViewerWindow::ShowBeside), both windows in the frame a common window manager draws.
inline QSize ViewerSizeBeside(const app::ViewerWindow& viewer, QSize mainWindow, const QRect& free) {
    const QSize frame(10, 30);
    const QSize fitted = app::FitBeside(QRect(free.topLeft(), mainWindow + frame), viewer.size() + frame,
                                        viewer.minimumWidth() + frame.width(), free);
    return (fitted - frame).expandedTo(viewer.minimumSize());
}

}  // namespace spriteloom::testing
