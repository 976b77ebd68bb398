#include "Vexo/widgets/bitlabel.h"

#include "Vexo/display/image.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/yrobject.h"

namespace {

PropertyEnum Aligns(int32_t index)
{
    return PropertyEnum({"DA_LEFT/DA_TOP", "DA_RIGHT/DA_BOTTOM", "DA_CENTER"}, index);
}

PropertyEnum Orientations(int32_t index)
{
    return PropertyEnum({"HORIZONTAL", "VERTICAL"}, index);
}

// Start of a run of length run in a space of length room.
float RunStart(int32_t align, float room, float run)
{
    if (align == BitLabel::DA_RIGHT) return room - run;
    if (align == BitLabel::DA_CENTER) return (room - run) * 0.5f;
    return 0.0f;
}

}  // namespace

BitLabel::BitLabel() = default;

BitLabel::~BitLabel() = default;

namespace {

// BitLabel's own design properties, after its base's, in the order they are
// registered and applied.
void BitLabelProperties(BitLabel& w, PropertyWalk walk)
{
    walk("IndexText", w.IndexText)("Glyph", w.Glyph).EnumIndex("Align", w.Align, Aligns)
        .EnumIndex("Orientation", w.Orientation, Orientations)
        ("IndexTextPadding", w.IndexTextPadding);
}

}  // namespace

void BitLabel::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Label::ApplyProperties(object, prefix);
    BitLabelProperties(*this, {object, prefix, PropertyWalk::Apply});
}

void BitLabel::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Label::RegisterProperties(object, prefix);
    BitLabelProperties(*this, {object, prefix, PropertyWalk::Register});
}

void BitLabel::Update()
{
    if (Glyph.image) {
        CaptionAutoWrap = false;
        CaptionAutoScale = false;
    }
    Label::Update();
}

void BitLabel::FitToText()
{
    if (!Glyph.image) {
        Label::FitToText();
        return;
    }
    if (!AutoSize || Caption.empty() || IndexText.empty()) return;
    // The texture gives the image its size.
    Glyph.image->GetTexture();
    const float n = static_cast<float>(Caption.size());
    const float k = static_cast<float>(IndexText.size());
    const float naturalW = static_cast<float>(Glyph.image->GetWidth()) * Glyph.width;
    const float naturalH = static_cast<float>(Glyph.image->GetHeight()) * Glyph.height;
    if (Orientation == VERTICAL) {
        Width = PixelMath::Trunc(naturalW);
        Height = PixelMath::Trunc(naturalH * n / k);
    } else {
        Width = PixelMath::Trunc(naturalW * n / k);
        Height = PixelMath::Trunc(naturalH);
    }
}

void BitLabel::DrawCaption()
{
    if (!Glyph.image) {
        Label::DrawCaption();
        return;
    }
    const size_t count = Caption.size();
    if (count == 0 || IndexText.empty()) return;
    const float n = static_cast<float>(count);
    const float k = static_cast<float>(IndexText.size());
    const float p = IndexTextPadding;
    const float imageW = static_cast<float>(Glyph.image->GetWidth());
    const float imageH = static_cast<float>(Glyph.image->GetHeight());
    const bool vertical = Orientation == VERTICAL;

    // Along the run: the strip's extent and the control's; across it, the same.
    const float stripAlong = vertical ? imageH : imageW;
    const float sourceAlong = vertical ? Glyph.height : Glyph.width;
    const float controlAlong = static_cast<float>(vertical ? Height : Width);
    const float controlAcross = static_cast<float>(vertical ? Width : Height);
    const float d = sourceAlong / k;
    float cell = 0.0f;
    float advance = 0.0f;
    float run = 0.0f;
    float across = 0.0f;
    if (Glyph.Stretch) {
        cell = advance = controlAlong / n;
        run = n * cell;
        across = controlAcross;
    } else {
        cell = stripAlong * d;
        advance = cell - p;
        run = n * cell - (count > 1 ? (n - 1.0f) * p : 0.0f);
        across = vertical ? imageW * Glyph.width : imageH * Glyph.height;
    }

    float along = RunStart(Align, controlAlong, run);
    float offset = 0.0f;
    if (vertical) {
        // The font's right and centre alignments share the run's codes.
        offset = RunStart(Font.hAlign, controlAcross, across);
    } else {
        switch (Font.vAlign) {
        case TextStyle::VAlignNone:
            offset = Font.hAlign == TextStyle::AlignCenter ? (controlAcross - across) * 0.5f : 0.0f;
            break;
        case TextStyle::VAlignBottom:
            offset = controlAcross - across;
            break;
        case TextStyle::VAlignCenter:
            offset = (controlAcross - across) * 0.5f;
            break;
        default:
            break;
        }
    }

    Canvas& canvas = GetCanvas();
    ::Glyph cellGlyph = Glyph;
    for (size_t i = 0; i < count; ++i, along += advance) {
        const size_t j = IndexText.find(Caption[i]);
        if (j == std::string::npos) continue;
        const float start = (vertical ? Glyph.y : Glyph.x) + static_cast<float>(j) * d;
        const int a = PixelMath::Trunc(along + 0.5f);
        const int c = PixelMath::Trunc(offset + 0.5f);
        if (vertical) {
            cellGlyph.y = start;
            cellGlyph.height = d;
            canvas.MoveTo(c, a);
            canvas.DrawGlyphSized(Width, PixelMath::Trunc(cell), cellGlyph, false);
        } else {
            cellGlyph.x = start;
            cellGlyph.width = d;
            canvas.MoveTo(a, c);
            canvas.DrawGlyphSized(PixelMath::Trunc(cell), Height, cellGlyph, false);
        }
    }
}
