#pragma once

#include <QPointer>
#include <QWidget>

#include "model/Prompter.h"

namespace spriteloom::app {

// The window's Prompter: notices and questions as message boxes over `parent`, or over the
// modal dialog that is open (the creature wizard, for its own notices). A notice shows
// the tool's text as its text and what it concerns (a path) beneath it, so the user can tell
// which of many frames a message is about. The gauge belongs to the main window, so progress()
// does nothing here.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const std::string& text, const std::string& caption, const std::string& detail = {}) override;
    bool confirm(const std::string& text, const std::string& caption) override;
    void progress(int) override {}
    SaveAnswer askToSave(const std::string& text, const std::string& caption) override;
    // A box that does not hold up the window: it stays until the user closes it.
    void notice(const std::string& text, const std::string& caption, const std::string& detail = {}) override;

private:
    QWidget* Owner() const;

    QPointer<QWidget> parent_;
};

}  // namespace spriteloom::app
