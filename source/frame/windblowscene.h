#pragma once
#include "source/frame/fxeffectref.h"
#include "source/frame/fxscene.h"

class Control;

// A vertical line of fire sweeping across a rectangle from a start fraction
// of its width to its right edge over the duration, fading in and out at the
// rectangle's sides and over the last tenth of the duration.
class WindBlowScene : public FxScene {
public:
    WindBlowScene() = default;
    ~WindBlowScene() override;

    void Release() override;
    // The rectangle and where the sweep starts (start / total of its
    // width); a new effect replaces the old one at once.
    void Setup(const Control* widget, int start, int total);
    // Places the line for the current time, in the screen's horizontal
    // scale and offset.
    void Place(float scale, float offset);

    PxObject* GetEffect() const { return Effect.Get(); }
    float GetStartRatio() const { return StartRatio; }
    // The sweep's x (relative to the rectangle's left) and its opacity for
    // the current time.
    float SweepX(float scale, float offset) const;
    float SweepOpacity(float x, float scale) const;

private:
    const Control* Rect = nullptr;
    FxEffectRef Effect;
    float StartRatio = 0;
};
