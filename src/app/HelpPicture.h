#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

#include "app/SystemLanguage.h"

class QWidget;

namespace spriteloom::app {

struct HelpMarker {
    int number = 0;       // 1 to 19, the item of the help text
    QString control;      // the objectName of the control it sits on
    QPoint centre;        // in the picture
};

struct HelpPicture {
    QImage image;                     // 513 x 579
    std::vector<HelpMarker> markers;  // in number order
};

// The help window's picture, drawn from the real main window so that it never goes stale: the
// window as it looks now under a title bar, with a red numbered marker on each control that the
// help text explains, in the text's order. The help window shows the left 409 pixels of it,
// which hold every marker. The line under the window is in the help's `language`.
HelpPicture RenderHelpPicture(QWidget& mainWindow, help::HelpLanguage language = SystemHelpLanguage());

inline constexpr int HelpPictureWidth = 513;
inline constexpr int HelpPictureHeight = 579;
inline constexpr int HelpPictureShownWidth = 409;

}  // namespace spriteloom::app
