// Arbitrary bytes as display text through the real rasteriser and the text
// cache: byte 0 picks the font flags (low five bits), byte 1 the size
// ((byte & 31) + 4), the rest is the text. Whatever is drawn must fit the
// extent the display reports, and the cache must stay within its capacity.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Vexo/display/shapefontwin32ex.h"
#include "fuzzcheck.h"
#include "support/recordingdisplay.h"

namespace {

RecordingDisplay& Display()
{
    static RecordingDisplay* display = [] {
        auto* d = new RecordingDisplay(1280, 720);
        d->AddListener(new ShapeFontWin32Ex);
        d->InitFonts(256, 64, 8);
        return d;
    }();
    return *display;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    RecordingDisplay& display = Display();
    const int flags = data[0] & 31;
    const int fontSize = (data[1] & 31) + 4;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    display.ClearCalls();
    Check(display.SetFont("", fontSize, flags));
    display.SetTextColors(0xFF00FFFFu, 0xFF000000u);
    display.TextOut(text, 3, 4);
    int w = -1, h = -1;
    const bool measured = display.TextExtent(text, w, h);
    Check(measured);
    Check(w >= 0 && h >= 0);
    int x = 3;
    for (const auto& call : display.CallsOf("DrawTexture")) {
        // src l, t, r, b then dst l, t, r, b: pieces side by side, as tall as the text.
        Check(call.ints[4] == x && call.ints[5] == 4);
        Check(call.ints[7] - call.ints[5] == h);
        // A narrow text uploads only its own columns (and one more); a wide
        // one comes in pieces of the 256-column surface.
        Check(call.texture && call.texture->GetWidth() <= 256);
        Check(call.ints[2] - call.ints[0] <= call.texture->GetWidth());
        x = call.ints[6];
    }
    Check(display.GetTextCacheSize() <= 9);
    return 0;
}
