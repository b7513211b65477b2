/*
 * Hands whole shared states to the callback; QUndoStack::push() runs redo() first, then may offer
 * the step to the previous one's mergeWith().
 */
#include "app/WorkspaceUndo.h"

namespace spriteloom::app {

WorkspaceChange::WorkspaceChange(const QString& text, SharedState before, SharedState after,
                                 std::function<void(const SharedState&)> apply, int id)
    : QUndoCommand(text), before_(std::move(before)), after_(std::move(after)), apply_(std::move(apply)), id_(id) {}

void WorkspaceChange::undo() { apply_(before_); }

void WorkspaceChange::redo() {
    if (done_) {
        done_ = false;
        return;
    }
    apply_(after_);
}

bool WorkspaceChange::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const WorkspaceChange*>(other);
    if (!next || next->id_ != id_) return false;
    // before_ stays, so one undo reverts the whole run: A to B plus B to C becomes A to C.
    after_ = next->after_;
    setObsolete(after_->SameWork(*before_));
    return true;
}

}  // namespace spriteloom::app
