#pragma once

#include <QFont>

namespace spriteloom::app {

// The forms' font: 8-point sans serif.
inline QFont FormFont() {
    QFont font("Sans Serif", 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace spriteloom::app
