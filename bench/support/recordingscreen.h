#pragma once
// A recording display with fixed 8 x 16 text metrics, current while the
// object lives: widget frames measured without GL or installed fonts.
#include <memory>

#include "Vexo/display/shapedisplay.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

struct RecordingScreen {
    RecordingScreen() : display(1920, 1080)
    {
        display.AddListener(std::make_unique<FixedMetricsFont>());
        ShapeDisplay::SetCurrent(&display);
    }
    ~RecordingScreen() { ShapeDisplay::SetCurrent(nullptr); }
    RecordingScreen(const RecordingScreen&) = delete;
    RecordingScreen& operator=(const RecordingScreen&) = delete;

    RecordingDisplay display;
};
