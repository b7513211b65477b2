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

WorkspaceHistory::WorkspaceHistory(model::Workspace& workspace, std::function<void()> applied)
    : workspace_(workspace), applied_(std::move(applied)), stack_(std::make_unique<QUndoStack>()) {
    stack_->setUndoLimit(100);
}

WorkspaceHistory::~WorkspaceHistory() {
    // The steps and whoever follows the stack (the window's title) go before the workspace does:
    // the stack's last signals, sent while it is cleared, reach nobody.
    stack_->disconnect();
    stack_.reset();
}

SharedState WorkspaceHistory::Current() {
    if (!lastState_ || !workspace_.Holds(*lastState_)) {
        lastState_ = std::make_shared<const model::WorkspaceState>(workspace_.State());
    }
    return lastState_;
}

bool WorkspaceHistory::Record(const QString& what, const SharedState& before, int mergeId) {
    // Only a change of the work is a step: a new selection alone is none.
    if (workspace_.HoldsWorkOf(*before)) return false;
    lastState_ = std::make_shared<const model::WorkspaceState>(workspace_.State());
    stack_->push(new WorkspaceChange(what, before, lastState_, [this](const SharedState& state) { Apply(state); }, mergeId));
    return true;
}

void WorkspaceHistory::Clear() {
    stack_->clear();
    lastState_.reset();
}

void WorkspaceHistory::Apply(const SharedState& state) {
    workspace_.Restore(*state);
    lastState_ = state;
    if (applied_) applied_();
}

}  // namespace spriteloom::app
