/*
 * Marks widgets with a property that an accessibility factory, registered with Qt, looks for to
 * give them the window role.
 */
#include "app/WindowRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace spriteloom::app {

namespace {

constexpr const char* kFrameProperty = "spriteloomFrame";

QAccessibleInterface* FrameInterface(const QString&, QObject* object) {
    // Null leaves an unmarked object to Qt's other factories.
    if (!object || !object->isWidgetType() || !object->property(kFrameProperty).toBool()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void MarkAsFrame(QWidget& window) {
    // A static initialiser runs once, so marking several windows installs one factory.
    static const bool installed = [] {
        QAccessible::installFactory(FrameInterface);
        return true;
    }();
    (void)installed;
    window.setProperty(kFrameProperty, true);
}

}  // namespace spriteloom::app
