#pragma once

#include <QUndoCommand>
#include <QUndoStack>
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

// The undo history of one workspace, and the state it was last loaded, saved or cleared in. It
// needs no window: a change is recorded as the state before it and the state after it, and only
// a change of the work (the list's entries, the settings, the group ids; WorkspaceState::SameWork)
// becomes a step, so a new selection alone is none. Undo and redo put a state back into the
// workspace, then call `applied` (the window redraws there).
class WorkspaceHistory {
public:
    WorkspaceHistory(model::Workspace& workspace, std::function<void()> applied);
    ~WorkspaceHistory();
    WorkspaceHistory(const WorkspaceHistory&) = delete;
    WorkspaceHistory& operator=(const WorkspaceHistory&) = delete;

    QUndoStack* stack() const { return stack_.get(); }

    // The state as it is now, shared with the last step when nothing changed since.
    SharedState Current();
    // Pushes the step from `before` to the state as it is now, when the work changed. True when
    // it did (the step may have merged into the last one of the same `mergeId`).
    bool Record(const QString& what, const SharedState& before, int mergeId = -1);
    // No steps, and nothing known of the state before now (a new start).
    void Clear();

    // The work differs from what was last loaded, saved or cleared.
    bool Modified() const { return !workspace_.HoldsWorkOf(saved_); }
    // The work as it is now is what the project file holds.
    void MarkSaved() { saved_ = workspace_.State(); }

private:
    void Apply(const SharedState& state);

    model::Workspace& workspace_;
    std::function<void()> applied_;
    std::unique_ptr<QUndoStack> stack_;
    SharedState lastState_;        // the state after the last step (or at start)
    model::WorkspaceState saved_;  // the work as last loaded, saved or cleared
};

}  // namespace spriteloom::app
