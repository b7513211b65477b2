/*
 * Shows the program's messages and questions as message boxes, each placed over the widget Owner()
 * picks at that moment. message(), confirm() and askToSave() block in exec() until the user
 * answers, while notice() shows its box and returns at once.
 */
#include "app/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace spriteloom::app {

// May return null: parent_ is cleared when its widget is destroyed, and the box then has no
// parent.
QWidget* QtPrompter::Owner() const {
    // Over the dialog the person is working in (the wizard) while one is open, so that closing
    // the box gives the keyboard back to that dialog and, once it closes, to the main window.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return parent_;
}

void QtPrompter::message(const std::string& text, const std::string& caption, const std::string& detail) {
    // Only the exact caption "Error" gives the critical icon.
    QMessageBox box(caption == "Error" ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, Owner());
    if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
    box.exec();
}

bool QtPrompter::confirm(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, Owner());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

void QtPrompter::notice(const std::string& text, const std::string& caption, const std::string& detail) {
    // On the heap because the box outlives this call. WA_DeleteOnClose frees it when the user
    // closes it, or its parent does so if that goes first.
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                                QMessageBox::Ok, Owner());
    if (!detail.empty()) box->setInformativeText(QString::fromStdString(detail));
    box->setObjectName("NoticeBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

Prompter::SaveAnswer QtPrompter::askToSave(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, Owner());
    box.setDefaultButton(QMessageBox::Save);
    // Escape and the window's close button count as Cancel, so dismissing the box never discards
    // work.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: return SaveAnswer::Save;
        case QMessageBox::Discard: return SaveAnswer::Discard;
        default: return SaveAnswer::Cancel;
    }
}

}  // namespace spriteloom::app
