#pragma once
#include "source/frame/fxeffectref.h"
#include "source/frame/fxscene.h"

class Control;

// Fire along the four edges of a rectangle: red flames (variant 0) or green
// ones (any other variant), fading out over the last fifth of the duration.
class FireFrameScene : public FxScene {
public:
    explicit FireFrameScene(int variant);
    ~FireFrameScene() override;

    // FxScene::Init, then every effect still missing is made (a missing
    // template is tried again next time).
    void Init() override;
    void Release() override;
    // Top, bottom, left and right edges of the widget's rectangle.
    void PlaceAlongRect(const Control* widget);
    // The effect's emission box becomes the edge (x1, y1)-(x2, y2) on the
    // plane, with the template's flame density, and its opacity follows the
    // fade.
    void PlaceEffect(int effect, float x1, float y1, float x2, float y2);

    int GetVariant() const { return Variant; }
    // 0 top, 1 bottom, 2 left, 3 right; null when not made.
    PxObject* GetEffect(int i) const { return i >= 0 && i < 4 ? Effects[i].Get() : nullptr; }
    // 1, or the fade over the last 20 % of the duration.
    float FadeOpacity() const;

private:
    FxEffectRef Effects[4];
    int Variant;
};
