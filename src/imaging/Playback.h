#pragma once

#include <chrono>

namespace spriteloom::imaging {

// Where playback reads the time; the window uses the steady clock, tests a clock they move.
class PlaybackClock {
public:
    virtual ~PlaybackClock() = default;
    virtual std::chrono::nanoseconds Now() const = 0;
};

class SteadyPlaybackClock : public PlaybackClock {
public:
    std::chrono::nanoseconds Now() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
};

// The frame an animation shows, from the clock: while playing, frame k of a run started at
// frame s at time t0 is shown from t0 + (k - s) / fps on, so a late caller catches up instead
// of slowing the animation down (the frames passed over are counted as skipped). Looping goes
// round from the last frame to the first; playing once stops on the last frame.
class Playback {
public:
    static constexpr int kMinFps = 1;
    static constexpr int kMaxFps = 60;
    static constexpr int kDefaultFps = 10;

    explicit Playback(const PlaybackClock& clock) : clock_(clock) {}

    // A new animation of `frames` frames (0: nothing to show): the current frame stays when the
    // animation still has it, else it goes back to the first; playing goes on.
    void SetFrameCount(int frames);
    int frameCount() const { return frames_; }

    // Frames per second, held between kMinFps and kMaxFps; the current frame stays.
    void SetFps(int fps);
    int fps() const { return fps_; }

    void SetLoop(bool loop);
    bool loop() const { return loop_; }

    // Play starts from the current frame; playing once from the last frame starts over from the
    // first. Pause keeps the current frame.
    void Play();
    void Pause();
    void TogglePlay();
    bool playing() const { return playing_; }

    // Steps pause playback. Next and Previous go round the ends when looping and stop at them
    // when playing once.
    void Next();
    void Previous();
    void First();
    void Last();
    void Show(int frame);  // held inside the animation

    // Reads the clock and moves to the frame of this moment; returns it (-1: no frames).
    int Update();
    int frame() const { return frames_ > 0 ? frame_ : -1; }

    // How long from now until Update() has a new frame to show; zero when not playing.
    std::chrono::nanoseconds UntilNextFrame() const;

    // Frames passed over because Update() came later than their time, since the start.
    long skipped() const { return skipped_; }

private:
    // When step `step` of the run is due, from the run's start.
    std::chrono::nanoseconds StepTime(long long step) const;
    void Restart();  // the run starts anew at the current frame, now

    const PlaybackClock& clock_;
    int frames_ = 0;
    int frame_ = 0;
    int fps_ = kDefaultFps;
    bool loop_ = true;
    bool playing_ = false;
    // The run: frame `runFrame_` was due at `runStart_`; the last Update() was `runStep_`
    // frames into it.
    std::chrono::nanoseconds runStart_{0};
    int runFrame_ = 0;
    long long runStep_ = 0;
    long skipped_ = 0;
};

}  // namespace spriteloom::imaging
