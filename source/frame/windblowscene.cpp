/*
 * Moves a line-shaped fire emitter across a control's rectangle. Setup takes the rectangle and the
 * start fraction and loads a fresh effect; Place then asks SweepX where the line stands at the
 * current Elapsed and gives that x to SweepOpacity for the fade. Rect is borrowed, so the control
 * must outlive its use here.
 */
#include "source/frame/windblowscene.h"

#include <cmath>

#include "Vexo/ui/control.h"
#include "engine/scene/prtsystem.h"
#include "source/frame/eventdispatcher.h"

WindBlowScene::~WindBlowScene() { WindBlowScene::Release(); }

void WindBlowScene::Release()
{
    Effect.Reset();
    FxScene::Release();
}

void WindBlowScene::Setup(const Control* widget, int start, int total)
{
    Rect = widget;
    const float ratio = total != 0 ? static_cast<float>(start) / static_cast<float>(total) : 0.0f;
    StartRatio = std::isfinite(ratio) ? ratio : 0.0f;
    if (PxObject* old = Effect.Get()) {
        // The group gives up its reference; ours (the creation one) goes too.
        if (Root && Root->RemoveChild(old))
            old->Release();
    }
    Effect.Reset();
    Effect.Set(LoadEffect("fire_v"));
    FxScene::Update(0);
}

float WindBlowScene::SweepX(float scale, float offset) const
{
    if (!Rect)
        return 0;
    const float w = static_cast<float>(Rect->Width);
    const float p = Duration > 0 ? Elapsed / Duration : 0.0f;
    // Width 200, StartRatio 0.25 and half the duration gone give 50 + 150 * 0.5 = 125, before
    // scale and offset.
    return (w * StartRatio + (w - w * StartRatio) * p) * scale + offset;
}

float WindBlowScene::SweepOpacity(float x, float scale) const
{
    if (!Rect)
        return 0;
    const float w = static_cast<float>(Rect->Width);
    const float h = static_cast<float>(Rect->Height);
    // The fade reaches a fifth of the scaled height beyond either side: height 100 at scale 1
    // gives f = 20, so x = -5 leaves an opacity of 0.75.
    const float f = h * scale * 0.2f;
    float a = 1;
    if (x < 0)
        a = f > 0 ? (f + x) / f : 0.0f;
    else if (x > w)
        a = f > 0 ? (f - (x - w)) / f : 0.0f;
    // Negated so that a NaN, which fails every comparison, becomes 0 as well.
    if (!(a >= 0))
        a = 0;
    if (a > 1)
        a = 1;
    float b = 1;
    const float tail = Duration * 0.1f;
    if (tail > 0 && Elapsed > Duration * 0.9f) {
        b = (Duration - Elapsed) / tail;
        if (b < 0)
            b = 0;
    }
    return a * b;
}

void WindBlowScene::Place(float scale, float offset)
{
    PrtSystem* p = Effect.Particles();
    if (!Rect || !p)
        return;
    const float l = static_cast<float>(Rect->Left), t = static_cast<float>(Rect->Top);
    const float h = static_cast<float>(Rect->Height);
    const float x = SweepX(scale, offset);
    PlaceEmitter(p, ScreenToGround(Pixel(l + x), Pixel(t)), ScreenToGround(Pixel(l + x), Pixel(t + h)),
                 Effect.RatePerUnit());
    p->Opacity = SweepOpacity(x, scale);
}
