#include <QApplication>
#include <filesystem>

#include "app/HelpPicture.h"
#include "app/QtFilePicker.h"
#include "app/QtPrompter.h"
#include "app/Unit3.h"
#include "app/ViewerWindow.h"
#include "app/back2.h"

// spriteloom [PROJECT.h3l | FILE.def]: the main window, then the help window (hidden); a project
// named on the command line is loaded at start, a DEF file is opened in the viewer beside it.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Spriteloom");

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

    // The viewer, beside the main window when it is asked for.
    const spriteloom::imaging::SteadyPlaybackClock clock;
    spriteloom::app::ViewerWindow viewer(prompter, picker, clock);
    viewer.setAttribute(Qt::WA_QuitOnClose, false);
    viewer.FollowFrameList(form1);
    spriteloom::app::AddViewerShortcuts(form1, viewer);
    // A DEF dropped on the list opens in the viewer.
    QObject::connect(&form1, &spriteloom::app::TForm1::defFilesDropped, &viewer, [&](const QStringList& files) {
        if (viewer.OpenDef(files.front().toStdString())) viewer.ShowBeside(&form1);
    });

    form1.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && spriteloom::app::IsDefFileName(arguments.at(1))) {
        if (viewer.OpenDef(arguments.at(1).toStdString())) viewer.ShowBeside(&form1);
    } else if (arguments.size() > 1) {
        form1.LoadDefListFile(arguments.at(1).toStdString());
    }
    return application.exec();
}
