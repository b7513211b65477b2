#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HelpPicture.h"
#include "app/ParentConsole.h"
#include "app/PathQText.h"
#include "app/QtFilePicker.h"
#include "app/QtPrompter.h"
#include "app/Remembered.h"
#include "app/StartArguments.h"
#include "app/Unit3.h"
#include "app/ViewerWindow.h"
#include "app/back2.h"

namespace {

using spriteloom::app::StartArguments;

// Prints `text` on `stream`; false when it could not be written (a full disk, a closed pipe).
bool Print(const std::string& text, std::FILE* stream) {
    return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
}

}  // namespace

// spriteloom [PROJECT.h3l | ANIMATION.json | FILE.def]: the main window, then the help window
// (hidden); a project named on the command line is loaded at start, a DEF file is opened in the
// viewer beside it. --help and --version print and end, without a display.
int main(int argc, char** argv) {
    const StartArguments early =
        spriteloom::app::ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc), false);
    if (early.action == StartArguments::Action::Help || early.action == StartArguments::Action::Version) {
        spriteloom::app::UseParentConsole();
        if (Print(early.text, stdout)) return 0;
        Print("spriteloom: Disk full: standard output\n", stderr);
        return 1;
    }

    QApplication application(argc, argv);
    spriteloom::app::remembered::NameTheStore();
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1)) args.push_back(arg.toStdString());
    const StartArguments start = spriteloom::app::ParseStartArguments(args, true);
    if (start.action == StartArguments::Action::Usage) {
        spriteloom::app::UseParentConsole();
        Print(start.text, stderr);
        return 2;
    }

    spriteloom::app::QtPrompter prompter;
    spriteloom::app::QtFilePicker picker;
    spriteloom::app::TForm1 form1(prompter, picker, std::filesystem::current_path());
    prompter.setParent(&form1);

    // The help picture shows the window as it starts.
    spriteloom::app::TForm3 form3(form1.workspace().startFolder, spriteloom::app::RenderHelpPicture(form1).image,
                                  prompter);
    // Closing the main window ends the program, even with the help window open.
    form3.setAttribute(Qt::WA_QuitOnClose, false);
    form1.SetHelpWindow(&form3);

    // The viewer, beside the main window when it is asked for. Its messages stand over it, where
    // the person is looking, not over the main window beside it.
    const spriteloom::imaging::SteadyPlaybackClock clock;
    spriteloom::app::QtPrompter viewerPrompter;
    spriteloom::app::ViewerWindow viewer(viewerPrompter, picker, clock);
    viewerPrompter.setParent(&viewer);
    viewer.setAttribute(Qt::WA_QuitOnClose, false);
    viewer.RestoreLook();
    viewer.FollowFrameList(form1);
    spriteloom::app::AddViewerShortcuts(form1, viewer);
    // A DEF dropped on the list opens in the viewer.
    QObject::connect(&form1, &spriteloom::app::TForm1::defFilesDropped, &viewer, [&](const QStringList& files) {
        if (viewer.OpenDef(spriteloom::app::PathFromText(files.front()))) viewer.ShowBeside(&form1);
    });

    form1.RestoreWindowSettings();
    form1.show();
    if (!start.file.empty() && spriteloom::app::IsDefFileName(QString::fromStdString(start.file))) {
        if (viewer.OpenDef(spriteloom::PathFromText(start.file))) viewer.ShowBeside(&form1);
    } else if (!start.file.empty()) {
        form1.LoadDefListFile(spriteloom::PathFromText(start.file));
    }
    return application.exec();
}
