#pragma once

#include <QLocale>

#include "help/HelpText.h"

namespace spriteloom::app {

// The language of the built-in help on this system: Russian on a Russian system, English on any
// other.
inline help::HelpLanguage SystemHelpLanguage() {
    return help::HelpLanguageOf(QLocale::system().name().toStdString());
}

}  // namespace spriteloom::app
