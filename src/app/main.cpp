#include <QApplication>
#include <filesystem>

#include "app/QtFilePicker.h"
#include "app/QtPrompter.h"
#include "app/back2.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Spriteloom");

    spriteloom::app::QtPrompter prompter;
    spriteloom::app::QtFilePicker picker;
    spriteloom::app::TForm1 form1(prompter, picker, std::filesystem::current_path());
    prompter.setParent(&form1);

    form1.show();
    return application.exec();
}
