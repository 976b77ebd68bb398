#pragma once
#include <cstdint>
#include <string>

#include "Vexo/ui/control.h"
#include "Vexo/ui/glyph.h"
#include "Vexo/ui/timer.h"

// Plays a range of frame indexes at FPS frames per second, driven by its
// own catch-up timer, and reports the end of play through onFinish. The
// frames are StartPosition, StartPosition + Step, ... (FrameCount of them;
// 0 draws Glyph whole, unanimated). Repeat 0 loops without end; n > 0
// plays the range n times, fires onFinish once and keeps the last frame.
//
// The first paint after the properties are applied starts the play; each
// paint advances the frames by the time that passed. Picture and Animation
// draw the frames; this class is not created from layouts.
//
// Both bases have an Update: Update() is the widget's per-frame update;
// the timer's is reached as Timer::Update. FPS of 0 or below never
// advances.
class FrameAnimation : public Control, public Timer {
public:
    FrameAnimation();

    using Control::Update;

    // Starts the range from its first frame.
    void Play();
    bool IsPlaying() const { return playing_; }
    int GetCurrentFrame() const { return current_; }
    int GetFirstFrame() const { return first_; }
    int GetLastFrame() const { return last_; }
    int GetPlaysDone() const { return playsDone_; }

    // The base's properties, then "FPS", "StartPosition", "Step",
    // "FrameCount", "Repeat"; the play starts again at the next paint.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The timer from the first frame.
    void Start() override;
    // Stops the timer; the current frame goes back to the first.
    void Stop() override;
    // Fires onFinish.
    virtual void OnFinished();

    ::Glyph Glyph;
    float FPS = 30.0f;
    int32_t StartPosition = 0;
    int32_t Step = 1;
    int32_t FrameCount = 0;
    int32_t Repeat = 0;

protected:
    ~FrameAnimation() override;

    // Moves the current frame one step toward the last; past it, loops or
    // stops there.
    bool OnTimer() override;
    // The paint of a frame widget: the glyph whole without a range; else
    // start, replay or finish as due, advance by the time passed, and draw
    // the current frame with DrawFrame; then the children.
    void PaintFrames();
    virtual void DrawFrame(int frame) { (void)frame; }
    // Makes the range fit cells frames: StartPosition and FrameCount at
    // least 0, Step at least 1, the last frame at most cells - 1.
    void FitRange(int cells);

private:
    float FrameInterval() const;

    bool playing_ = false;
    int32_t current_ = 0;
    int32_t first_ = 0;
    int32_t last_ = 0;
    int32_t step_ = 1;
    bool loop_ = false;
    int32_t playsDone_ = 0;
    // onFinish went out for this play; the last frame stays without more.
    bool finishDelivered_ = false;
};
