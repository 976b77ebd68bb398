#pragma once
#include "Vexo/display/shapefontwin32.h"

// The rasteriser a window installs: every font is the program's face
// "微軟正黑體" (Noto Sans CJK TC here), whatever face is asked for, with
// weight 500 for bold and 300 otherwise.
class ShapeFontWin32Ex : public ShapeFontWin32 {
public:
    static constexpr const char* kFace = "微軟正黑體";

    bool SetFont(const std::string& face, int size, int flags) override;
};
