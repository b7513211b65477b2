#pragma once

#include <string>

namespace spriteloom {

// How the core talks to the person: notices, OK/Cancel questions and the progress gauge. The
// window answers with message boxes and its gauge, the command line with stderr and flags, the
// tests with a fake that records every call.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A notice with an OK button. `detail` names what it concerns (a path), or is empty.
    virtual void message(const std::string& text, const std::string& caption, const std::string& detail = {}) = 0;

    // An OK/Cancel question; true for OK.
    virtual bool confirm(const std::string& text, const std::string& caption) = 0;

    // The gauge, 0 to 100.
    virtual void progress(int percent) = 0;

    // A notice that does not wait for the person (a warning after a run that went through):
    // the window shows it and goes on. By default an ordinary notice.
    virtual void notice(const std::string& text, const std::string& caption, const std::string& detail = {}) {
        message(text, caption, detail);
    }

    // A question before work that is not saved would be lost (closing the window): save it,
    // drop it, or go back to it. A face that cannot ask answers Cancel, which loses nothing.
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual SaveAnswer askToSave(const std::string& /*text*/, const std::string& /*caption*/) {
        return SaveAnswer::Cancel;
    }
};

}  // namespace spriteloom
