#pragma once

#include <QUndoCommand>
#include <functional>
#include <memory>

#include "model/Workspace.h"

namespace spriteloom::app {

using SharedState = std::shared_ptr<const model::WorkspaceState>;

// One undo step of the main window: the workspace's state before and after one change. Undo and
// redo hand a state to `apply`, which puts it back and redraws. The change itself has been made
// when the step is pushed, so the first redo does nothing. Steps with the same id (a field
// typed into letter by letter) merge into one, and a step that comes back to where it began
// drops out of the stack.
class WorkspaceChange : public QUndoCommand {
public:
    WorkspaceChange(const QString& text, SharedState before, SharedState after,
                    std::function<void(const SharedState&)> apply, int id = -1);

    void undo() override;
    void redo() override;
    int id() const override { return id_; }
    bool mergeWith(const QUndoCommand* other) override;

    const SharedState& before() const { return before_; }
    const SharedState& after() const { return after_; }

private:
    SharedState before_;
    SharedState after_;
    std::function<void(const SharedState&)> apply_;
    int id_;
    bool done_ = true;  // the change was made before the step was pushed
};

}  // namespace spriteloom::app
