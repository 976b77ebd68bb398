#pragma once
#include <string>

#include "Vexo/ui/glyph.h"
#include "Vexo/widgets/panel.h"

// A panel with a glyph drawn over its fill (layout type 3); the base of the
// scroll bar, the track bar and the list-like widgets. The manager's desktop
// and cursor are bit panels too.
class BitPanel : public Panel {
public:
    BitPanel();

    // The panel's properties, then "Glyph".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The fill, then the glyph at (0, 0), not tinted by the pen.
    void DrawBackground() override;
    // The glyph has an image.
    bool ShowsPicture() const override { return Glyph.image != nullptr; }

    ::Glyph Glyph;

protected:
    ~BitPanel() override;
};
