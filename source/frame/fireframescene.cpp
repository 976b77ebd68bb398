/*
 * Lays four particle effects along the edges of a widget's rectangle and fades them by the scene's
 * clock. Init loads the templates, PlaceAlongRect turns the widget's edges into emitters, and
 * Release drops the references before the base class lets go of the group holding the objects.
 */
#include "source/frame/fireframescene.h"

#include "Vexo/ui/control.h"
#include "engine/scene/prtsystem.h"

FireFrameScene::FireFrameScene(int variant) : Variant(variant) {}

FireFrameScene::~FireFrameScene() { FireFrameScene::Release(); }

void FireFrameScene::Init()
{
    FxScene::Init();
    for (int i = 0; i < 4; ++i) {
        // An effect that is still alive is kept, so repeated Init calls add no duplicates.
        if (Effects[i].Get())
            continue;
        const bool horizontal = i < 2;
        const char* name = Variant == 0 ? (horizontal ? "fire_h" : "fire_v") : (horizontal ? "fire_gh" : "fire_gv");
        Effects[i].Set(LoadEffect(name));
    }
}

void FireFrameScene::Release()
{
    for (FxEffectRef& e : Effects)
        e.Reset();
    FxScene::Release();
}

void FireFrameScene::PlaceAlongRect(const Control* widget)
{
    if (!widget)
        return;
    const float l = static_cast<float>(widget->Left), t = static_cast<float>(widget->Top);
    const float w = static_cast<float>(widget->Width), h = static_cast<float>(widget->Height);
    PlaceEffect(0, l, t, l + w, t);
    PlaceEffect(1, l, t + h, l + w, t + h);
    PlaceEffect(2, l, t, l, t + h);
    PlaceEffect(3, l + w, t, l + w, t + h);
}

float FireFrameScene::FadeOpacity() const
{
    const float tail = Duration * 0.2f;
    // With Duration 10 the tail is 2: at Elapsed 9 the opacity is (10 - 9) / 2 = 0.5, and past 10
    // it stays at 0.
    if (tail > 0 && Elapsed > Duration - tail) {
        const float a = (Duration - Elapsed) / tail;
        return a < 0 ? 0.0f : a;
    }
    return 1.0f;
}

void FireFrameScene::PlaceEffect(int effect, float x1, float y1, float x2, float y2)
{
    if (effect < 0 || effect >= 4)
        return;
    PrtSystem* p = Effects[effect].Particles();
    if (!p)
        return;
    PlaceEmitter(p, ScreenToGround(Pixel(x1), Pixel(y1)), ScreenToGround(Pixel(x2), Pixel(y2)),
                 Effects[effect].RatePerUnit());
    p->Opacity = FadeOpacity();
}
