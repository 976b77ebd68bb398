/*
 * Steps a frame index through a range as time passes and decides when a play repeats or ends.
 * PaintFrames drives it: it starts a play that is due, runs the timer, whose OnTimer moves
 * current_, and hands the result to DrawFrame. Play copies the range into first_, last_ and step_,
 * so a changed StartPosition or Step waits for the next Play.
 */
#include "Vexo/widgets/frameanimation.h"

#include <algorithm>
#include <cmath>

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"

FrameAnimation::FrameAnimation() : Timer(Timer::ModeRepeat, 1.0f / 30.0f) {}

FrameAnimation::~FrameAnimation() = default;

void FrameAnimation::Play()
{
    SetInterval(FrameInterval());
    loop_ = Repeat == 0;
    // Set before Stop and Start, since both rewind current_ to first_.
    first_ = current_ = StartPosition;
    // StartPosition 4, Step 2 and FrameCount 3 give 4 + 2 * 2 = 8; a negative Step puts the last
    // frame below the first.
    last_ = PixelMath::Clamp(static_cast<int64_t>(StartPosition) +
                             static_cast<int64_t>(Step) * (static_cast<int64_t>(FrameCount) - 1));
    step_ = Step;
    Stop();
    Start();
    playsDone_ = 0;
    playing_ = true;
    finishDelivered_ = false;
}

void FrameAnimation::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Control::ApplyProperties(object, prefix);
    object.GetValue(prefix + "FPS", FPS);
    object.GetValue(prefix + "StartPosition", StartPosition);
    object.GetValue(prefix + "Step", Step);
    object.GetValue(prefix + "FrameCount", FrameCount);
    object.GetValue(prefix + "Repeat", Repeat);
    playing_ = false;
    // An expired timer would otherwise keep the old play finished instead
    // of starting the new one.
    Stop();
}

void FrameAnimation::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Control::RegisterProperties(object, prefix);
    object.AddProperty(Property(prefix + "FPS", FPS));
    object.AddProperty(Property(prefix + "StartPosition", StartPosition));
    object.AddProperty(Property(prefix + "Step", Step));
    object.AddProperty(Property(prefix + "FrameCount", FrameCount));
    object.AddProperty(Property(prefix + "Repeat", Repeat));
}

void FrameAnimation::Start()
{
    current_ = first_;
    Timer::Start();
}

void FrameAnimation::Stop()
{
    Timer::Stop();
    current_ = first_;
}

void FrameAnimation::OnFinished() { Fire(handlers.onFinish); }

// The end is noticed one tick after the last frame, so that frame gets its interval too: 4, 6, 8,
// then 10 is past 8. A one-frame range takes the else branch and is over at its first tick.
bool FrameAnimation::OnTimer()
{
    // Toward the last frame, whichever way the range runs.
    const int64_t stride = std::max<int64_t>(1, std::abs(static_cast<int64_t>(step_)));
    if (first_ < last_) {
        const int64_t next = current_ + stride;
        current_ = PixelMath::Clamp(next);
        if (next <= last_) return true;
    } else {
        const int64_t next = current_ - stride;
        current_ = PixelMath::Clamp(next);
        if (next >= last_) return true;
    }
    if (loop_) {
        current_ = first_;
        return true;
    }
    current_ = last_;
    return false;
}

void FrameAnimation::PaintFrames()
{
    // The onFinish handler may drop other references to this widget, which is still used below.
    RefPtr<Control> keep(this);
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(0, 0);
    if (FrameCount <= 0) {
        canvas.DrawGlyph(Glyph, false);
        Control::Paint();
        return;
    }
    if (IsExpired()) {
        // One play is over: another, or the end, delivered once.
        if (!finishDelivered_) {
            ++playsDone_;
            // With Repeat 2 the first expiry counts 1 and restarts; the second counts 2 and
            // finishes.
            if (playsDone_ < Repeat) {
                Stop();
                Start();
            } else {
                // Both flags are set before the handler runs, so a handler that calls Play keeps
                // the state Play sets.
                playing_ = false;
                finishDelivered_ = true;
                OnFinished();
            }
        }
    } else if (!playing_) {
        Play();
    }
    Timer::Update();
    // A changed FPS takes effect at once.
    SetInterval(FrameInterval());
    DrawFrame(current_);
    Control::Paint();
}

void FrameAnimation::FitRange(int cells)
{
    StartPosition = std::max(StartPosition, 0);
    FrameCount = std::max(FrameCount, 0);
    Step = std::max(Step, 1);
    if (cells <= 0) {
        FrameCount = 0;
        return;
    }
    StartPosition = std::min(StartPosition, cells - 1);
    // Ten cells, StartPosition 4 and Step 3 leave (10 - 1 - 4) / 3 + 1 = 2 frames: 4 and 7.
    const int fitting = (cells - 1 - StartPosition) / Step + 1;
    FrameCount = std::min(FrameCount, fitting);
}

float FrameAnimation::FrameInterval() const
{
    // The timer never fires without a positive interval.
    if (!(FPS > 0.0f) || std::isinf(FPS)) return 0.0f;
    return 1.0f / FPS;
}
