#pragma once

class QWidget;

namespace spriteloom::app {

// Makes `window` a frame for screen readers (QAccessible::Window), as a main window is: Qt gives
// a top-level QWidget the role of a plain client area, which tools read as a "filler". Call it
// before anything asks for the window's accessible interface (in its constructor).
void MarkAsFrame(QWidget& window);

}  // namespace spriteloom::app
