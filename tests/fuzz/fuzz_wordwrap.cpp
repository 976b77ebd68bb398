// Arbitrary bytes through word wrapping and label layout: byte 0 is the
// width (signed), byte 1 picks the label's layout rules, the rest is the
// text. Wrapping must keep every byte of the text, in order, and never make
// an empty line; the label must lay out and paint whatever it is given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Vexo/files/stringlist.h"
#include "Vexo/ui/wordwrap.h"
#include "Vexo/widgets/label.h"
#include "fuzzcheck.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

namespace {

RecordingDisplay& Display()
{
    static RecordingDisplay* display = [] {
        auto* d = new RecordingDisplay(640, 480);
        d->AddListener(std::make_unique<FixedMetricsFont>(7, 13));
        ShapeDisplay::SetCurrent(d);
        return d;
    }();
    return *display;
}

// Widths that vary by byte, so that breaks fall in many places.
int Measure(const std::string& text)
{
    int w = 0;
    for (unsigned char c : text)
        w += (c % 11) + 1;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    RecordingDisplay& display = Display();
    const int width = static_cast<int8_t>(data[0]);
    const uint8_t rules = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    StringList lines;
    lines.SetText(text, (rules & 1) != 0);
    const std::string before = lines.GetText(false);
    auto emptyLines = [&lines] {
        int n = 0;
        for (const std::string& line : lines.Lines())
            n += line.empty();
        return n;
    };
    const int emptyBefore = emptyLines();
    WordWrap::WrapLines(lines, width, Measure);
    Check(lines.GetText(false) == before);
    Check(emptyLines() <= emptyBefore);

    auto label = RefPtr<Label>::Adopt(new Label);
    label->Width = width * 4;
    label->Height = static_cast<int8_t>(rules) * 2;
    label->CaptionAutoWrap = (rules & 2) != 0;
    label->CaptionAutoScale = (rules & 4) != 0;
    label->AutoSize = (rules & 8) != 0;
    label->TruncateType = (rules >> 4) & 3;
    label->FitCaptionPadding = (rules & 64) ? -3 : 2;
    label->Font.hAlign = (rules >> 5) & 3;
    label->Font.vAlign = rules & 3;
    label->Font.size = static_cast<int8_t>(data[0] ^ rules);
    label->Caption = text;
    label->Update();
    label->Paint();
    // Auto scaling only ever shrinks.
    Check(label->GetDrawingSize() <= (label->Font.size > 0 ? label->Font.size : 0));
    display.ClearCalls();
    return 0;
}
