#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/panel.h"

// A tick box with its caption to the right (layout type 4). The panel's own
// rectangle (Width x Height) is the box; the caption, CaptionPadding pixels
// to its right and centred on it vertically, also takes clicks. A click
// toggles Checked and plays OnCheckedSound or OnUncheckedSound.
class CheckBox : public Panel {
public:
    // Width 10, Height 8.
    CheckBox();

    // The extent of Caption measured with Font at the last Update (0 x 0 for
    // an empty caption).
    int GetCaptionWidth() const { return captionWidth_; }
    int GetCaptionHeight() const { return captionHeight_; }
    // Width + CaptionPadding + caption width.
    int GetTotalWidth() const;
    // The larger of the caption height and Height.
    int GetTotalHeight() const;

    // The panel's properties, then "Caption", "Font", "MarkColor", "Checked",
    // "UseCheckedFont", "CheckedFont", "CaptionPadding", "OnUncheckedSound",
    // "OnCheckedSound".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The box or the caption's band, right and bottom edges excluded;
    // children are not asked.
    Control* HitTest(int x, int y) override;
    // Measures the caption.
    void Update() override;
    // Box (panel), mark when checked, caption.
    void Paint() override;
    void OnClick() override;
    // A tick of two filled quadrilaterals in MarkColor.
    virtual void DrawMark();
    // The caption right of the box, with the clip widened past the box when
    // the manager clipped the control to it.
    virtual void DrawCaption();

    std::string Caption;
    std::string OnCheckedSound;
    std::string OnUncheckedSound;
    TextStyle Font;
    ::Color MarkColor{1.0f, 0.0f, 0.0f, 1.0f};
    bool Checked = false;
    bool UseCheckedFont = false;
    TextStyle CheckedFont;
    int32_t CaptionPadding = 0;

protected:
    ~CheckBox() override;

private:
    int32_t captionWidth_ = 0;
    int32_t captionHeight_ = 0;
};
