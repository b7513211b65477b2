/*
 * Does nothing: the standard streams stay as they were at start.
 */
#include "app/ParentConsole.h"

namespace spriteloom::app {

void UseParentConsole() {}

}  // namespace spriteloom::app
