/*
 * Turns a caption into laid-out lines and draws them. Update rebuilds the lines when the caption,
 * font face or font size differs from the last layout, or after properties are applied. With
 * AutoSize the box then grows or shrinks to the text and a follower is placed beside it; otherwise
 * the text is wrapped or truncated, and scaled, to suit the box. Paint runs Update first, so
 * DrawCaption works from current lines_, lineHeight_ and drawingSize_.
 */
#include "Vexo/widgets/label.h"

#include "Vexo/base/textutil.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/wordwrap.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"

namespace {

const int kLabelType = 10;
const int kGlyphLabelType = 15;

// TruncateType is compared with the TRUNCATE_ constants, so the order of these names must match
// their values.
PropertyEnum TruncateTypes(int32_t index)
{
    return PropertyEnum({"TRUNCATE_NONE", "TRUNCATE_BLANK", "TRUNCATE_ELLIPSIS"}, index);
}

// A wrapped line keeps its line feed as the paragraph mark; it is layout,
// not text to draw or measure. The line itself where it has no mark, else
// the text before the mark, in scratch.
const std::string& VisibleText(const std::string& line, std::string& scratch)
{
    // The result refers to line or to scratch, so it holds only until either changes.
    if (line.empty() || line.back() != '\n') return line;
    scratch.assign(line, 0, line.size() - 1);
    return scratch;
}

}  // namespace

Label::Label() = default;

Label::~Label() = default;

namespace {

// Label's own design properties, after the control's, in the order they are
// registered and applied.
void LabelProperties(Label& l, PropertyWalk walk)
{
    walk("Caption", l.Caption)("Font", l.Font)("AutoSize", l.AutoSize)
        ("CaptionAutoWrap", l.CaptionAutoWrap)("CaptionAutoScale", l.CaptionAutoScale)
        ("FitCaptionPadding", l.FitCaptionPadding)("FollowLabelName", l.FollowLabelName)
        ("FollowPadding", l.FollowPadding);
    walk.EnumIndex("TruncateType", l.TruncateType, TruncateTypes);
}

}  // namespace

void Label::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Control::ApplyProperties(object, prefix);
    LabelProperties(*this, {object, prefix, PropertyWalk::Apply});
    laidSize_ = 0;
    relayout_ = true;
    designObject_ = &object;
    FitToText();
}

void Label::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Control::RegisterProperties(object, prefix);
    LabelProperties(*this, {object, prefix, PropertyWalk::Register});
}

void Label::Update()
{
    const bool fontChanged = Font.face != laidFace_ || Font.size != laidSize_;
    if (relayout_ || fontChanged || Caption != laidCaption_) {
        LayOutLines();
        if (AutoSize) {
            FitToText();
            PlaceFollower();
        } else {
            GetCanvas().SetTextStyle(Font);
            if (CaptionAutoWrap) {
                // The margin comes off once, for the wrap only.
                const int32_t width = Width;
                // WrapLines is given the label itself, so the narrower wrap width is lent through
                // Width and put back afterwards. Width 200 with padding 10 wraps at 190.
                Width = PixelMath::Add(Width, -static_cast<int64_t>(FitCaptionPadding));
                WordWrap::WrapLines(lines_, *this);
                Width = width;
            } else if (TruncateType != TRUNCATE_NONE) {
                TruncateLines();
            }
            // Last, because it measures the lines that wrapping or truncating left; they are not
            // wrapped again at the smaller size.
            if (CaptionAutoScale) ScaleToFit();
        }
    }
    relayout_ = false;
    Control::Update();
}

// The lines are always rebuilt from the caption, also when only the font
// changed: truncated or scaled lines of an earlier layout are not the text.
void Label::LayOutLines()
{
    laidCaption_ = Caption;
    lines_.SetText(Caption, !CaptionAutoWrap);
    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Font);
    int w = 0, h = 0;
    canvas.TextExtent(Caption, w, h);
    lineHeight_ = h;
    laidFace_ = Font.face;
    laidSize_ = Font.size;
    // Undoes the shrinking of an earlier ScaleToFit.
    drawingSize_ = Font.size;
}

// Puts the named control to the right of this label, centred on its height. Left 100, Width 60 and
// FollowPadding 5 give 165; Top 10 with heights 30 and 20 gives 15. Needs this label's final size,
// so Update calls it after FitToText.
void Label::PlaceFollower()
{
    if (!designObject_ || FollowLabelName.empty()) return;
    YRProject* project = designObject_->GetProject();
    if (!project) return;
    YRObject* follower = project->FindObject(FollowLabelName);
    if (!follower || follower == designObject_) return;
    Control* control = follower->GetControl();
    if (!control || control == this) return;
    if (follower->GetType() == kLabelType || follower->GetType() == kGlyphLabelType) {
        // Fitted first, because the centring below uses the follower's Height.
        if (Label* label = dynamic_cast<Label*>(control)) label->FitToText();
    }
    const int64_t left = static_cast<int64_t>(Left) + Width + FollowPadding;
    control->Left = PixelMath::Clamp(left);
    control->Top = PixelMath::Add(Top, (static_cast<int64_t>(Height) - control->Height) / 2);
}

void Label::TruncateLines()
{
    Canvas& canvas = GetCanvas();
    const bool ellipsis = TruncateType == TRUNCATE_ELLIPSIS;
    int64_t available = static_cast<int64_t>(Width) - 2 * static_cast<int64_t>(FitCaptionPadding);
    if (ellipsis) {
        int w = 0, h = 0;
        canvas.TextExtent("...", w, h);
        // Room for the dots is set aside beforehand: Width 100, padding 5 and dots 12 wide leave
        // 78 for text.
        available -= w;
    }
    for (std::string& line : lines_.Lines()) {
        const int n = static_cast<int>(line.size());
        for (int q = 0; q < n;) {
            const int c = TextUtil::CharLength(line, q);
            // An invalid or cut-off sequence counts as one byte, so the walk always moves forward.
            const int next = c > 0 && q + c <= n ? q + c : q + 1;
            int w = 0, h = 0;
            canvas.TextExtent(line.substr(0, static_cast<size_t>(next)), w, h);
            if (w > available) {
                // q ends the longest prefix that fitted, on a character boundary; it is 0 when not
                // even the first character fits.
                line.resize(static_cast<size_t>(q));
                if (ellipsis) line += "...";
                break;
            }
            q = next;
        }
    }
}

// Only ever shrinks. The height of the whole block gives a first size in one step, then each line
// lowers it further until that line fits. Expects the canvas to hold Font already, as Update
// leaves it.
void Label::ScaleToFit()
{
    Canvas& canvas = GetCanvas();
    const int64_t margin = 2 * static_cast<int64_t>(FitCaptionPadding);
    const int64_t availableW = Width - margin;
    const int64_t availableH = Height - margin;
    int size = Font.size;
    const int64_t blockHeight = static_cast<int64_t>(lineHeight_) * lines_.Count();
    // Size 20 with a block 120 high and 90 available gives 20 * 90 / 120 + 0.5 = 15.5, so 15.
    if (blockHeight > availableH && blockHeight > 0) {
        // Single precision, as the size has always been worked out.
        const float scaled = static_cast<float>(size) * static_cast<float>(availableH) /
                                 static_cast<float>(blockHeight) + 0.5f;
        size = PixelMath::Trunc(scaled);
        if (size > Font.size) size = Font.size;
        if (size < 0) size = 0;
        canvas.GetTextStyle().size = size;
    }
    std::string scratch;
    for (const std::string& line : lines_.Lines()) {
        // The size carries over from line to line, so the most demanding line decides. Reaching 0
        // means nothing fits, and DrawCaption then draws nothing.
        while (size >= 1) {
            int w = 0, h = 0;
            canvas.TextExtent(VisibleText(line, scratch), w, h);
            lineHeight_ = h;
            if (w <= 0 || h <= 0) break;
            if (w <= availableW && h <= availableH) break;
            --size;
            canvas.GetTextStyle().size = size;
        }
    }
    drawingSize_ = size;
}

void Label::Paint()
{
    if (Caption.empty()) return;
    Update();
    DrawCaption();
}

// Sizes the box to the widest line and the sum of the line heights, plus padding on both sides: 80
// by 40 with padding 5 becomes 90 by 50. Without lines the old size stays.
void Label::FitToText()
{
    if (!AutoSize || lines_.Empty()) return;
    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Font);
    int widest = 0;
    int64_t total = 0;
    std::string scratch;
    for (const std::string& line : lines_.Lines()) {
        int w = 0, h = 0;
        canvas.TextExtent(VisibleText(line, scratch), w, h);
        if (w > widest) widest = w;
        total += h;
        lineHeight_ = h;
    }
    const int64_t margin = 2 * static_cast<int64_t>(FitCaptionPadding);
    Width = PixelMath::Clamp(widest + margin);
    Height = PixelMath::Clamp(total + margin);
}

void Label::DrawCaption()
{
    // A caption that fits at no size is not drawn: size 0 would draw it at
    // the display's default size, over whatever lies around the label.
    if (CaptionAutoScale && !AutoSize && drawingSize_ <= 0)
        return;
    const int64_t m = FitCaptionPadding;
    const int64_t h = lineHeight_;
    // Distance from the first line's pen to the last line's, so the last line's own height is not
    // in it.
    const int64_t block = (static_cast<int64_t>(lines_.Count()) - 1) * h;

    int64_t x = m;
    if (Font.hAlign == TextStyle::AlignRight)
        x = Width - m;
    else if (Font.hAlign == TextStyle::AlignCenter)
        x = Width / 2;

    int64_t y = m;
    // y is the first line's pen position, which the Font's alignment interprets. With Height 100,
    // three lines of 20 and padding 5, block is 40: bottom gives pens at 55, 75 and 95, and centre
    // gives 30, 50 and 70. VAlignNone without horizontal centring also subtracts a line height,
    // giving 20, 40 and 60.
    switch (Font.vAlign) {
    case TextStyle::VAlignNone:
        y = Font.hAlign == TextStyle::AlignCenter ? (Height - block) / 2 : (Height - h - block) / 2;
        break;
    case TextStyle::VAlignBottom:
        y = Height - m - block;
        break;
    case TextStyle::VAlignCenter:
        y = (Height - block) / 2;
        break;
    default:
        break;
    }

    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Font);
    // The scaled size goes to the canvas only; writing it to Font would make Update see a font
    // change.
    canvas.GetTextStyle().size = drawingSize_;
    std::string scratch;
    for (const std::string& line : lines_.Lines()) {
        canvas.MoveTo(PixelMath::Clamp(x), PixelMath::Clamp(y));
        canvas.TextOut(VisibleText(line, scratch));
        y += h;
    }
}
