#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"
#include "Vexo/ui/control.h"

// A filled, bevelled rectangle that paints its children (layout type 2).
//
//     auto panel = RefPtr<Panel>::Adopt(new Panel);
//     panel->Color = Color(0.2f, 0.2f, 0.3f, 1.0f);
//     panel->BevelStyle = Panel::BEVEL_RAISED;
//
// A Color with alpha 0 hides both the fill and the bevel.
class Panel : public Control {
public:
    enum { BEVEL_NONE = 0, BEVEL_RAISED = 1, BEVEL_LOWERED = 2, BEVEL_FLAT = 3 };

    Panel();

    // The base's properties, then "Color" and "BevelStyle".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // Background, bevel, then the children.
    void Paint() override;
    // Fills the rectangle with Color.
    virtual void DrawBackground();
    // Raised or lowered two-pixel bevel in shades of Color, or for
    // BEVEL_FLAT a dark one-pixel outline.
    virtual void DrawBevel();
    // Clears Color to transparent black.
    void HideFill() override { Color = ::Color(0.0f, 0.0f, 0.0f, 0.0f); }

    ::Color Color{0.75f, 0.75f, 0.75f, 1.0f};
    int32_t BevelStyle = BEVEL_LOWERED;

protected:
    ~Panel() override;
};
