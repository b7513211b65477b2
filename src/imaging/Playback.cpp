/*
 * Works out the current frame from the time elapsed since the start of a run, not by counting
 * calls. Changes of rate or looping first bring the frame up to date and then start a new run from
 * it, so time already played is not measured again under the new setting.
 */
#include "imaging/Playback.h"

#include <algorithm>

namespace spriteloom::imaging {

namespace {
constexpr long long kNanosPerSecond = 1'000'000'000;
}

// At 3 fps step 1 is due at 333333334 ns; one nanosecond earlier, the division in Update still
// gives step 0.
std::chrono::nanoseconds Playback::StepTime(long long step) const {
    // Rounded up, so that the frame is never shown early.
    return std::chrono::nanoseconds((step * kNanosPerSecond + fps_ - 1) / fps_);
}

void Playback::Restart() {
    runStart_ = clock_.Now();
    runFrame_ = frame_;
    runStep_ = 0;
}

void Playback::SetFrameCount(int frames) {
    frames_ = std::max(frames, 0);
    if (frame_ >= frames_) frame_ = 0;
    Restart();
}

void Playback::SetFps(int fps) {
    Update();
    fps_ = std::clamp(fps, kMinFps, kMaxFps);
    Restart();
}

void Playback::SetLoop(bool loop) {
    Update();
    loop_ = loop;
    Restart();
}

void Playback::Play() {
    if (playing_ || frames_ == 0) return;
    // Without this, the next Update would stop playback at once on the last frame.
    if (!loop_ && frame_ == frames_ - 1) frame_ = 0;
    playing_ = true;
    Restart();
}

void Playback::Pause() {
    Update();
    playing_ = false;
}

void Playback::TogglePlay() {
    if (playing_)
        Pause();
    else
        Play();
}

void Playback::Next() {
    Pause();
    if (frames_ == 0) return;
    if (frame_ + 1 < frames_)
        ++frame_;
    else if (loop_)
        frame_ = 0;
}

void Playback::Previous() {
    Pause();
    if (frames_ == 0) return;
    if (frame_ > 0)
        --frame_;
    else if (loop_)
        frame_ = frames_ - 1;
}

void Playback::First() { Show(0); }

// With no frames this passes -1, which Show clamps to 0.
void Playback::Last() { Show(frames_ - 1); }

void Playback::Show(int frame) {
    Pause();
    frame_ = std::clamp(frame, 0, std::max(frames_ - 1, 0));
}

int Playback::Update() {
    if (!playing_ || frames_ == 0) return frame();
    const std::chrono::nanoseconds elapsed = clock_.Now() - runStart_;
    long long step = elapsed.count() <= 0 ? 0 : elapsed.count() * fps_ / kNanosPerSecond;
    // Caps the step at the frames left in the run, so waiting past the end adds no skipped frames.
    if (!loop_) step = std::min<long long>(step, frames_ - 1 - runFrame_);
    // Going from step 2 to step 5 passes over 2 frames.
    if (step > runStep_ + 1) skipped_ += static_cast<long>(step - runStep_ - 1);
    // The step never decreases within a run, even if the clock steps back.
    if (step > runStep_) runStep_ = step;
    if (loop_) {
        frame_ = static_cast<int>((runFrame_ + runStep_) % frames_);
    } else {
        frame_ = static_cast<int>(runFrame_ + runStep_);
        if (frame_ == frames_ - 1) playing_ = false;
    }
    return frame_;
}

std::chrono::nanoseconds Playback::UntilNextFrame() const {
    if (!playing_ || frames_ == 0) return std::chrono::nanoseconds(0);
    const std::chrono::nanoseconds due = runStart_ + StepTime(runStep_ + 1);
    return std::max(due - clock_.Now(), std::chrono::nanoseconds(0));
}

}  // namespace spriteloom::imaging
