#pragma once

#include <QPointer>
#include <functional>

#include "model/Prompter.h"

class QProgressBar;

namespace spriteloom::app {

// The Prompter of a run that works off the GUI thread. Notices and questions go to `target` on
// the GUI thread, and the calling thread waits for the answer; every gauge value is shown in
// `gauge` and repainted at once when the GUI thread gets to it, then passed on to `target`.
// Called on the GUI thread itself, everything happens directly.
class GuiThreadPrompter : public Prompter {
public:
    GuiThreadPrompter(Prompter& target, QProgressBar* gauge);

    void message(const std::string& text, const std::string& caption, const std::string& detail = {}) override;
    bool confirm(const std::string& text, const std::string& caption) override;
    void progress(int percent) override;
    void notice(const std::string& text, const std::string& caption, const std::string& detail = {}) override;

private:
    void OnGuiThread(const std::function<void()>& call);

    Prompter& target_;
    QPointer<QProgressBar> gauge_;
};

// Runs `job` on a worker thread and returns when it has ended. Meanwhile the GUI thread runs a
// local event loop, so the window keeps painting (the caller disables whatever must take no
// input). An exception of the job is raised again here.
void RunOffTheGuiThread(const std::function<void()>& job);

}  // namespace spriteloom::app
