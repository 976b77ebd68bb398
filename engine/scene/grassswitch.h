#pragma once

// Whether grass is drawn, process-wide. The scene turns it off while the
// water draws its reflection, so grass never shows in the water.
class GrassSwitch {
public:
    static void SetEnabled(bool on);
    static bool IsEnabled();
};
