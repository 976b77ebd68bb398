#include "Vexo/widgets/marquee.h"

#include <algorithm>
#include <limits>

#include "Vexo/base/clock.h"
#include "Vexo/base/textutil.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/wordwrap.h"
#include "Vexo/ui/yrobject.h"

namespace {

PropertyEnum MarqueeTypes(int32_t index)
{
    return PropertyEnum({"DEFAULT", "NEWS", "STARWAR", "RPG"}, index);
}

// The longest prefix of whole characters within limit bytes.
size_t WholeCharacters(const std::string& line, int64_t limit)
{
    size_t end = 0;
    int clean = 0;
    while (end < line.size()) {
        const int c = TextUtil::CharLength(line, static_cast<int>(end), clean);
        if (c <= 0 || static_cast<int64_t>(end) + c > limit) break;
        end += static_cast<size_t>(c);
    }
    return end;
}

}  // namespace

Marquee::Marquee() = default;

Marquee::~Marquee() = default;

void Marquee::Reset()
{
    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Font);
    // Without a display nothing is measured and the old metrics stay.
    int w = -1, h = -1;
    canvas.TextHeight(w, h);
    if (w >= 0) charWidth_ = w;
    if (AutoLineHeight && h >= 0) LineHeight = PixelMath::Trunc(static_cast<float>(h) * 1.1f + 0.5f);
    // A page of no lines would never show anything nor finish a pass.
    linesPerPage_ = LineHeight > 0 ? std::max(1, Height / LineHeight) : 1;
    pageStart_ = 0;
    lastTime_ = Clock::TickMs();
    offset_ = 0.0f;
    currentLine_ = 0;
    repeatsDone_ = 0;
    paused_ = false;
    finished_ = false;
    passCounted_ = false;
    MeasureCurrentLine();
}

void Marquee::Resume()
{
    if (finished_ || !paused_) return;
    // One step with the pause still in force (no time passes) and without
    // AutoPause, so a page end moves on.
    const bool autoPause = AutoPause;
    AutoPause = false;
    Update();
    AutoPause = autoPause;
    paused_ = false;
}

void Marquee::WrapLines()
{
    GetCanvas().SetTextStyle(Font);
    WordWrap::WrapLines(Lines, *this);
}

namespace {

// Marquee's own design properties, after its base's, in the order they are
// registered and applied.
void MarqueeProperties(Marquee& w, PropertyWalk walk)
{
    walk("Lines", w.Lines)("Font", w.Font)("LineHeight", w.LineHeight)
        ("AutoLineHeight", w.AutoLineHeight)
        .EnumIndex("MarqueeType", w.MarqueeType, MarqueeTypes)("Speed", w.Speed)
        ("RepeatCount", w.RepeatCount)("AutoPause", w.AutoPause);
}

}  // namespace

void Marquee::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Control::ApplyProperties(object, prefix);
    MarqueeProperties(*this, {object, prefix, PropertyWalk::Apply});
    Reset();
}

void Marquee::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Control::RegisterProperties(object, prefix);
    MarqueeProperties(*this, {object, prefix, PropertyWalk::Register});
}

void Marquee::Update()
{
    if (finished_) return;
    const uint32_t now = Clock::TickMs();
    // Unsigned difference: right across the ticker's wrap.
    const float dt = paused_ ? 0.0f : static_cast<float>(now - lastTime_) / 1000.0f;
    lastTime_ = now;
    offset_ += dt * Speed;
    switch (MarqueeType) {
    case DEFAULT:
    case NEWS:
        UpdateTicker();
        break;
    case STARWAR:
        UpdateCrawl();
        break;
    case RPG:
        UpdatePages();
        break;
    default:
        break;
    }
}

void Marquee::Paint()
{
    switch (MarqueeType) {
    case DEFAULT:
    case NEWS:
        PaintTicker();
        break;
    case STARWAR:
        PaintCrawl();
        break;
    case RPG:
        PaintPage();
        break;
    default:
        break;
    }
}

void Marquee::MeasureCurrentLine()
{
    currentLineWidth_ = 0;
    if (currentLine_ < 0 || currentLine_ >= Lines.Count()) return;
    int w = 0, h = 0;
    GetCanvas().TextExtent(Lines[static_cast<size_t>(currentLine_)], w, h);
    currentLineWidth_ = w;
}

bool Marquee::CountPass()
{
    if (repeatsDone_ < std::numeric_limits<int32_t>::max()) ++repeatsDone_;
    if (RepeatCount != 0 && repeatsDone_ >= RepeatCount) finished_ = true;
    return finished_;
}

void Marquee::UpdateTicker()
{
    if (currentLine_ >= 0 && currentLine_ < Lines.Count()) {
        // The line has left at the left edge, with two widths to spare.
        const int64_t through = (static_cast<int64_t>(currentLineWidth_) + Width) / StepWidth() + 2;
        if (offset_ > static_cast<float>(through)) {
            ++currentLine_;
            offset_ = 0.0f;
            MeasureCurrentLine();
        }
    }
    if (currentLine_ < Lines.Count()) return;
    if (CountPass()) return;
    offset_ = 0.0f;
    currentLine_ = 0;
    MeasureCurrentLine();
}

void Marquee::UpdateCrawl()
{
    if (!(offset_ > static_cast<float>(Lines.Count()))) return;
    if (CountPass()) return;
    // Starts again from just below the bottom edge.
    offset_ = -static_cast<float>(linesPerPage_ + 1);
}

void Marquee::UpdatePages()
{
    const int count = Lines.Count();
    const int64_t pageEnd = static_cast<int64_t>(pageStart_) + linesPerPage_;
    int64_t i = pageStart_;
    int64_t typed = 0;
    for (; i < pageEnd && i < count; ++i) {
        typed += static_cast<int64_t>(Lines[static_cast<size_t>(i)].size());
        if (static_cast<float>(typed) > offset_) break;
    }
    if (i == pageEnd) {
        // A full page is shown completely.
        if (AutoPause) {
            paused_ = true;
        } else {
            pageStart_ = PixelMath::Clamp(pageEnd);
            offset_ = 0.0f;
        }
    }
    if (i < count) return;
    // The pass is over. One that rests paused on its last page is counted
    // once, not again on every frame it rests there.
    if (!passCounted_ && CountPass()) return;
    passCounted_ = true;
    if (paused_) return;
    offset_ = 0.0f;
    pageStart_ = 0;
    passCounted_ = false;
}

void Marquee::PaintTicker()
{
    if (currentLine_ < 0 || currentLine_ >= Lines.Count()) return;
    int x = PixelMath::Trunc(static_cast<float>(Width) - static_cast<float>(charWidth_) * offset_ + 0.5f);
    if (MarqueeType == NEWS) {
        // Rests centred (or at the left edge when too wide) until the
        // running position passes it.
        const int rest = currentLineWidth_ > Width ? 0 : (Width - currentLineWidth_) / 2;
        x = std::min(x, rest);
    }
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(x, 0);
    canvas.TextOut(Lines[static_cast<size_t>(currentLine_)]);
}

void Marquee::PaintCrawl()
{
    Canvas& canvas = GetCanvas();
    for (int i = 0; i < Lines.Count(); ++i) {
        const int y = PixelMath::Trunc((static_cast<float>(i) - offset_) * static_cast<float>(LineHeight));
        if (static_cast<int64_t>(y) + LineHeight <= 0 || y >= Height) continue;
        canvas.MoveTo(0, y);
        canvas.TextOut(Lines[static_cast<size_t>(i)]);
    }
}

void Marquee::PaintPage()
{
    Canvas& canvas = GetCanvas();
    const int count = Lines.Count();
    const int64_t pageEnd = static_cast<int64_t>(pageStart_) + linesPerPage_;
    int64_t typed = 0;
    for (int64_t i = pageStart_; i < pageEnd && i < count; ++i) {
        const std::string& line = Lines[static_cast<size_t>(i)];
        typed += static_cast<int64_t>(line.size());
        canvas.MoveTo(0, PixelMath::Clamp((i - pageStart_) * LineHeight));
        if (offset_ >= static_cast<float>(typed)) {
            canvas.TextOut(line);
            continue;
        }
        // The line being typed: the bytes revealed so far, in whole characters.
        const float revealed = static_cast<float>(line.size()) - (static_cast<float>(typed) - offset_);
        canvas.TextOut(line.substr(0, WholeCharacters(line, PixelMath::Trunc(revealed))));
        break;
    }
}
