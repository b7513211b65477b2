#include "app/QtPrompter.h"

#include <QMessageBox>

namespace spriteloom::app {

void QtPrompter::message(const std::string& text, const std::string& caption, const std::string& detail) {
    QMessageBox box(caption == "Error" ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, parent_);
    if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
    box.exec();
}

bool QtPrompter::confirm(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, parent_);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace spriteloom::app
