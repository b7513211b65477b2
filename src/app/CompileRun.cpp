#include "app/CompileRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QThread>
#include <exception>
#include <thread>

namespace spriteloom::app {

GuiThreadPrompter::GuiThreadPrompter(Prompter& target, QProgressBar* gauge) : target_(target), gauge_(gauge) {}

void GuiThreadPrompter::OnGuiThread(const std::function<void()>& call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (QThread::currentThread() == application->thread()) {
        call();
        return;
    }
    // What the call throws on the GUI thread is thrown again here, on the run's thread: it must
    // not unwind through the GUI thread's event loop.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
}

void GuiThreadPrompter::message(const std::string& text, const std::string& caption, const std::string& detail) {
    OnGuiThread([&] { target_.message(text, caption, detail); });
}

void GuiThreadPrompter::notice(const std::string& text, const std::string& caption, const std::string& detail) {
    OnGuiThread([&] { target_.notice(text, caption, detail); });
}

bool GuiThreadPrompter::confirm(const std::string& text, const std::string& caption) {
    bool answer = false;
    OnGuiThread([&] { answer = target_.confirm(text, caption); });
    return answer;
}

void GuiThreadPrompter::progress(int percent) {
    // Captures by value, since a queued call may run after this function has returned.
    auto show = [gauge = gauge_, target = &target_, percent] {
        if (gauge) {
            gauge->setValue(percent);
            gauge->repaint();
        }
        target->progress(percent);
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (QThread::currentThread() == application->thread()) {
        show();
    } else {
        // Queued in order, so the gauge shows every value and ends at the last one.
        QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
    }
}

void RunOffTheGuiThread(const std::function<void()>& job) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            // An exception leaving the thread function would terminate the program, so it is kept
            // and rethrown in the caller after the join.
            failure = std::current_exception();
        }
        // Posted after every gauge update of the job, so those are all shown before the loop ends.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // A quit posted before this line is not lost: it stays queued until the loop runs.
    loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace spriteloom::app
