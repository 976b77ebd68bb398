#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/label.h"

// A label with a filled, bevelled face and a pressed look (layout type 0).
// A plain button is down while the left button is held on it; a Selectable
// one toggles Down on each left release. Leaving the button, a cancelled
// release or removal from the manager lifts a plain button; a selectable
// one keeps its state. Sounds go through the manager's play-sound callback:
// SoundName on click, OnSoundName on enter, DownSoundName on press,
// UpSoundName on release.
class Button : public Label {
public:
    enum { BEVEL_NONE = 0, BEVEL_RAISED = 1, BEVEL_FLAT = 2 };

    // Font centred horizontally; AutoSize off.
    Button();

    // The label's properties, then "Color", "Flat", "Selectable", "Down",
    // "UseDownFont", "DownFont", "SoundName", "OnSoundName",
    // "DownSoundName", "UpSoundName", "BevelStyle". A negative
    // FitCaptionPadding becomes 0 and centres Font and DownFont.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // Face, bevel, caption.
    void Paint() override;
    void OnMouseDown(int button, int x, int y) override;
    void OnMouseUp(int button, int x, int y, bool cancelled) override;
    void OnEnter() override;
    // A SoundName is set.
    bool HasOwnClickSound() const override { return !SoundName.empty(); }
    void OnExit() override;
    void OnClick() override;
    void OnReleasePress() override;
    // The caption at half opacity when disabled, in DownFont when down and
    // UseDownFont, one pixel right and down when down and not Flat.
    void DrawCaption() override;
    // Fills the rectangle with Color.
    virtual void DrawFace();
    // Raised (lowered while Down) bevel, or a dark outline for BEVEL_FLAT;
    // nothing when Flat or Color is transparent.
    virtual void DrawBevel();

    ::Color Color{0.75f, 0.75f, 0.75f, 1.0f};
    int32_t BevelStyle = BEVEL_RAISED;
    // No bevel and no pressed shift.
    bool Flat = false;
    bool Selectable = false;
    bool Down = false;
    bool UseDownFont = false;
    // The caption's style while down (its size is not used).
    TextStyle DownFont;
    std::string SoundName;
    std::string OnSoundName;
    std::string DownSoundName;
    std::string UpSoundName;

protected:
    ~Button() override;

    // Through the manager's callback; nothing without a manager or for "".
    void Play(const std::string& sound);
};
