/*
 * Keeps text wrapped to the control's width and draws the part in view, displaced by two child
 * scroll bars. In each frame Update settles the line height before the bars compute their ranges
 * from it, then Paint reads the vertical bar's Position and the offset the horizontal bar stored
 * through SetTextOffsetX. Wrapping rewrites Lines in place, so a line index holds only until the
 * next wrap. Update rewraps on a change of Width alone; code that changes Lines or Font must call
 * WrapAll itself.
 */
#include "Vexo/widgets/memo.h"

#include <algorithm>

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/wordwrap.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/widgets/memohscrollbar.h"
#include "Vexo/widgets/memovscrollbar.h"

namespace {

// The index picks the name by position, so the order here must match the SCROLL_ values in Memo.
PropertyEnum ScrollTypes(int32_t index)
{
    return PropertyEnum({"SCROLL_NONE", "SCROLL_VERTICAL", "SCROLL_HORIZONTAL", "SCROLL_BOTH"}, index);
}

}  // namespace

Memo::Memo()
    : vbar_(RefPtr<MemoVScrollBar>::Adopt(new MemoVScrollBar(this))),
      hbar_(RefPtr<MemoHScrollBar>::Adopt(new MemoHScrollBar(this)))
{
    vbar_->PageSize = 2;
    hbar_->PageSize = 2;
    AddChild(vbar_);
    AddChild(hbar_);
}

Memo::~Memo()
{
    // A bar kept alive elsewhere must not reach back to us.
    vbar_->DetachOwner();
    hbar_->DetachOwner();
}

int Memo::FirstVisibleLine() const
{
    if (LineHeight <= 0) return 0;
    return vbar_->Position / LineHeight;
}

namespace {

// Memo's own design properties, after its base's, in the order they are
// registered and applied.
void MemoProperties(Memo& w, PropertyWalk walk)
{
    // One list serves both registering and applying, so a property added here takes part in both.
    walk("Lines", w.Lines)("Font", w.Font)("LineHeight", w.LineHeight)
        ("AutoLineHeight", w.AutoLineHeight)("AutoScroll", w.AutoScroll)
        .EnumIndex("ScrollType", w.ScrollType, ScrollTypes);
}

}  // namespace

void Memo::ApplyProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::ApplyProperties(object, prefix);
    MemoProperties(*this, {object, prefix, PropertyWalk::Apply});
    vbar_->ApplyProperties(object, prefix + "VScrollBar.");
    hbar_->ApplyProperties(object, prefix + "HScrollBar.");
    // A loaded memo is wrapped at once.
    lastWidth_ = Width;
    // With lastWidth_ already equal to Width this Update measures the font and refreshes the bars
    // but skips its own rewrap, leaving a single WrapAll below.
    Update();
    WrapAll();
}

void Memo::RegisterProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::RegisterProperties(object, prefix);
    MemoProperties(*this, {object, prefix, PropertyWalk::Register});
    vbar_->RegisterProperties(object, prefix + "VScrollBar.");
    hbar_->RegisterProperties(object, prefix + "HScrollBar.");
}

void Memo::MeasureFont()
{
    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Font);
    // The negative start values tell "not measured" from a real size of 0; each metric is replaced
    // only when its value came back.
    int w = -1, h = -1;
    canvas.TextHeight(w, h);
    if (w >= 0) charWidth_ = w;
    // Adding 0.5 before truncating rounds to the nearest pixel: a height of 13 gives 15.6, then
    // 16.1, so 16.
    if (h >= 0) LineHeight = PixelMath::Trunc(static_cast<float>(h) * 1.2f + 0.5f);
}

void Memo::Update()
{
    // Measured before the bars take their range from it.
    if (AutoLineHeight) MeasureFont();
    BitPanel::Update();
    if (Width == lastWidth_) return;
    lastWidth_ = Width;
    // Cut only at the line feeds the text holds: lines without one flow
    // together again.
    const std::string text = Lines.GetText(false);
    Lines.SetText(text, false);
    WrapAll();
}

void Memo::Paint()
{
    DrawBackground();
    DrawLines();
    DrawBevel();
    Control::Paint();
}

void Memo::OnScroll(int delta) { vbar_->Position = PixelMath::Add(vbar_->Position, delta); }

int Memo::WrapAll()
{
    for (int index = 0; index < Lines.Count();)
        index += WrapLine(index) + 1;
    return Lines.Count();
}

int Memo::WrapLine(int index)
{
    if (index < 0 || index >= Lines.Count()) return 0;
    GetCanvas().SetTextStyle(Font);
    return WordWrap::WrapLine(Lines, *this, index);
}

void Memo::DrawLines()
{
    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Font);
    const int64_t position = vbar_->Position;
    const int64_t x = static_cast<int64_t>(textOffsetX_) + 1;
    // Lines scrolled out at the top are not visited.
    const int64_t first = LineHeight > 0 ? std::max<int64_t>(0, (position - 1) / LineHeight - 1) : 0;
    for (int64_t i = first; i < Lines.Count(); ++i) {
        const int64_t y = i * LineHeight - position + 1;
        if (y > Height) {
            // With a positive LineHeight y grows with i, so the remaining lines lie below too.
            // With 0 or less that does not hold, and each line has to be tested.
            if (LineHeight > 0) break;
            continue;
        }
        if (y + LineHeight < 0) continue;
        canvas.MoveTo(PixelMath::Clamp(x), PixelMath::Clamp(y));
        const ShapeRect rect(PixelMath::Clamp(x), PixelMath::Clamp(y), PixelMath::Clamp(x + Width),
                             PixelMath::Clamp(y + LineHeight));
        DrawLine(static_cast<int>(i), rect);
    }
}

bool Memo::DrawLine(int index, const ShapeRect& rect)
{
    // A handler comes before the range check and receives the index as it was passed in.
    if (handlers.listener && handlers.onDrawItem) return Fire(handlers.onDrawItem, index, rect);
    if (index < 0 || index >= Lines.Count()) return false;
    const std::string& line = Lines[static_cast<size_t>(index)];
    // A paragraph's line feed is layout, not text to draw.
    const size_t shown = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
    GetCanvas().TextOut(line.substr(0, shown));
    return false;
}
