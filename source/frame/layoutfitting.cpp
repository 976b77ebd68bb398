/*
 * Turns layouts drawn at a design size into controls placed for the real window. A fit scales a
 * control's rectangle, shifts or stretches it by the fit's box offset, then uses a table keyed by
 * widget type to scale fonts and inner metrics; some of those entries read the finished width and
 * height, so that order matters. Scaling overwrites the control in place, so a refit first
 * restores the design values that the property pruning left stored. Other helpers compute boxes of
 * a given aspect and shrink a document's type until it fits. No state is kept here between calls:
 * it lives in the objects' property lists and in the caller's size record.
 */
#include "source/frame/layoutfitting.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/ui/yrtypename.h"
#include "Vexo/widgets/bitlabel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/dragbar.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/memo.h"
#include "Vexo/widgets/scrollbar.h"
#include "Vexo/widgets/scrollbutton.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sizes follow the metric rounding: 24 at 0.75 gives 18.6, stored as 18.
void ScaleFont(TextStyle& font, float scale)
{
    font.size = ScaleMetric(font.size, scale);
}

// The ListBox column widths from its Hint ("1 2 1": weights). Pieces that
// are not numbers are skipped.
bool ColumnsFromHint(ListBox& list)
{
    // Weights share out list.Width, which must already be scaled and anchored. A width of 400 with
    // "1 2 1" gives 100, 200 and 100.
    std::vector<double> weights;
    const std::string& hint = list.Hint;
    size_t i = 0;
    while (i < hint.size()) {
        while (i < hint.size() && hint[i] == ' ')
            ++i;
        size_t end = i;
        while (end < hint.size() && hint[end] != ' ')
            ++end;
        if (end > i) {
            const std::string piece = hint.substr(i, end - i);
            char* rest = nullptr;
            const double n = std::strtod(piece.c_str(), &rest);
            // The whole piece must parse, so "2px" is skipped, as are negative and infinite
            // numbers. Zero is accepted and gives a column of no width.
            if (rest && *rest == '\0' && std::isfinite(n) && n >= 0.0)
                weights.push_back(n);
        }
        i = end;
    }
    double sum = 0.0;
    for (double n : weights)
        sum += n;
    // Nothing has been written yet, so on false the old widths are intact and the caller chooses
    // the fallback. A sum of zero would otherwise divide by zero below.
    if (!(sum > 0.0) || !std::isfinite(sum))
        return false;
    std::vector<int32_t>& widths = list.ColumnWidths();
    widths.clear();
    // Each width is truncated by itself, so a few pixels may stay unassigned: three equal weights
    // over 100 give 33 each.
    for (double n : weights)
        widths.push_back(ClampToInt(static_cast<double>(list.Width) * n / sum));
    return true;
}

void FitButton(Control& c, const LayoutScale& s)
{
    auto& b = static_cast<Button&>(c);
    b.FitCaptionPadding = ScaleMetric(b.FitCaptionPadding, s.sx);
    ScaleFont(b.Font, s.fontScale);
    ScaleFont(b.DownFont, s.fontScale);
}

void FitCheckBox(Control& c, const LayoutScale& s)
{
    auto& b = static_cast<CheckBox&>(c);
    b.CaptionPadding = ScaleMetric(b.CaptionPadding, s.sx);
    ScaleFont(b.Font, s.fontScale);
}

// Scales the bar's parts, which are controls of their own. Any of them may be absent.
void FitScrollBar(Control& c, const LayoutScale& s)
{
    auto& bar = static_cast<ScrollBar&>(c);
    for (Control* part : {static_cast<Control*>(bar.GetMinusButton()), static_cast<Control*>(bar.GetPlusButton())}) {
        if (!part)
            continue;
        part->Width = ScaleMetric(part->Width, s.sx);
        part->Height = ScaleMetric(part->Height, s.sy);
    }
    // Only the thumb's thickness, the side across the bar, is scaled here; its length is left
    // alone.
    if (DragBar* drag = bar.GetDragBar()) {
        if (bar.Orientation == ScrollBar::HORIZONTAL)
            drag->Height = ScaleMetric(drag->Height, s.sy);
        else
            drag->Width = ScaleMetric(drag->Width, s.sx);
    }
    // The page is an eighth of the bar's length. The bar itself was scaled before this call, so a
    // fitted length of 800 gives 100.
    bar.PageSize = bar.Orientation == ScrollBar::HORIZONTAL ? bar.Width / 8 : bar.Height / 8;
}

void FitListBox(Control& c, const LayoutScale& s)
{
    auto& list = static_cast<ListBox&>(c);
    list.ItemWidth = ScaleMetric(list.ItemWidth, s.sx);
    list.ItemHeight = ScaleMetric(list.ItemHeight, s.sy);
    list.HeaderHeight = ScaleMetric(list.HeaderHeight, s.sy);
    list.TextPadding = ScaleMetric(list.TextPadding, s.sx);
    ScaleFont(list.Font, s.fontScale);
    ScaleFont(list.HeaderFont, s.fontScale);
    // Only a vertically scrolling list has its bar adjusted; a page then equals the list's fitted
    // height.
    if (list.ScrollType == ListBox::SCROLL_VERTICAL) {
        if (ListBoxVScrollBar* bar = list.GetVScrollBar()) {
            bar->Width = ScaleMetric(bar->Width, s.sx);
            bar->PageSize = list.Height;
        }
    }
    // Without usable weights every column takes the scaled item width.
    if (list.Hint.empty() || !ColumnsFromHint(list))
        list.ResetColumns();
}

void FitMemo(Control& c, const LayoutScale& s)
{
    auto& memo = static_cast<Memo&>(c);
    // A line height measured from the font follows the font: scaled by the
    // window it would differ from the lines drawn until the next measure, and
    // the scroll range taken meanwhile would leave the last lines out of reach.
    if (!memo.AutoLineHeight)
        memo.LineHeight = ScaleMetric(memo.LineHeight, s.sy);
    ScaleFont(memo.Font, s.fontScale);
}

void FitLabel(Control& c, const LayoutScale& s)
{
    auto& label = static_cast<Label&>(c);
    ScaleFont(label.Font, s.fontScale);
    label.FollowPadding = ScaleMetric(label.FollowPadding, s.sx);
    label.FitCaptionPadding = ScaleMetric(label.FitCaptionPadding, s.sx);
}

void FitEdit(Control& c, const LayoutScale& s)
{
    ScaleFont(static_cast<Edit&>(c).Font, s.fontScale);
}

void FitHtmlViewer(Control& c, const LayoutScale& s)
{
    auto& viewer = static_cast<HTMLViewer&>(c);
    // Both metrics take the vertical scale, the margin included, even when the two scales differ.
    viewer.ClientMargin = ScaleMetric(viewer.ClientMargin, s.sy);
    viewer.LineSpacing = ScaleMetric(viewer.LineSpacing, s.sy);
    ScaleFont(viewer.Font, s.fontScale);
}

// One row ties a type index to its class test and its fit. The fit functions cast without
// checking, so a fit may run only after its own row's test has passed.
struct TypeFit {
    int type;
    // Checked before the static cast: a project may hold a control of
    // another class under a type index.
    bool (*is)(Control&);
    void (*fit)(Control&, const LayoutScale&);
};

template <class T>
bool Is(Control& c)
{
    return dynamic_cast<T*>(&c) != nullptr;
}

// One line per widget type whose metrics scale; BitLabel is handled apart
// (its index padding).
const TypeFit kTypeFits[] = {
    {YRTypeName::kButton, &Is<Button>, &FitButton},
    {YRTypeName::kBitButton, &Is<Button>, &FitButton},
    {YRTypeName::kCheckBox, &Is<CheckBox>, &FitCheckBox},
    {YRTypeName::kBitCheckBox, &Is<CheckBox>, &FitCheckBox},
    {YRTypeName::kScrollBar, &Is<ScrollBar>, &FitScrollBar},
    {YRTypeName::kListBox, &Is<ListBox>, &FitListBox},
    {YRTypeName::kMemo, &Is<Memo>, &FitMemo},
    {YRTypeName::kRichEdit, &Is<Memo>, &FitMemo},
    {YRTypeName::kLabel, &Is<Label>, &FitLabel},
    {YRTypeName::kEdit, &Is<Edit>, &FitEdit},
    {YRTypeName::kBitLabel, &Is<Label>, &FitLabel},
    {YRTypeName::kHTMLViewer, &Is<HTMLViewer>, &FitHtmlViewer},
};

// Matches the words anywhere in the name, case included, so a name like "ItemHeight" or
// "TextPadding" counts as geometry too.
bool IsGeometryName(const std::string& name)
{
    static const char* const kWords[] = {"Left", "Top", "Width", "Height", "Padding", "ClientMargin", "Spacing"};
    for (const char* word : kWords) {
        if (name.find(word) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// Truncates towards zero, so callers add their rounding first. Casting a NaN or an out-of-range
// double to int is undefined, hence the tests before the cast.
int ClampToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int ClampToLayout(double value)
{
    // Far beyond any window, and far enough from the int limits that moving
    // a screen by a window's size can never overflow.
    constexpr double kLimit = 1 << 24;
    return ClampToInt(std::max(-kLimit, std::min(kLimit, value)));
}

// The half takes the sign of the design value, so offsets on either side of zero mirror each
// other: 5 at 0.5 gives 3 and -5 gives -3.
int ScalePosition(int value, float scale)
{
    const double s = value > 0 ? 0.5 : -0.5;
    return ClampToLayout(static_cast<double>(value) * scale + s);
}

// Adding 0.6 rounds up from a fraction of about 0.4: 17 at 0.4375 is 7.4375 and becomes 8, where
// ScaleExtent gives 7. Zero stays zero.
int ScaleMetric(int value, float scale)
{
    return ClampToLayout(static_cast<double>(value) * scale + 0.6);
}

int ScaleExtent(int value, float scale)
{
    return ClampToLayout(static_cast<double>(value) * scale + 0.5);
}

void ComputeLetterbox(ShapeRect* out, const ShapeRect* size, float aspect, bool fitWidth)
{
    if (!out)
        return;
    int w = 0;
    int h = 0;
    if (size) {
        w = size->Width();
        h = size->Height();
    } else if (UIManager* manager = UIManager::GetCurrent()) {
        manager->GetScreenSize(w, h);
    }
    // An unusable aspect, NaN included, yields the whole area instead of a division by it.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) {
        *out = ShapeRect(0, 0, w, h);
        return;
    }
    const int fw = ClampToInt(static_cast<double>(h) * aspect);
    // Bars at the sides: 2400 x 1024 at 1.875 gives a width of 1920, so the box runs from 240 to
    // 2160.
    if (!fitWidth && fw <= w) {
        const int left = fw < w ? (w - fw) / 2 : 0;
        *out = ShapeRect(left, 0, w - left, h);
        return;
    }
    const int fh = ClampToInt(static_cast<double>(w) / aspect);
    // The top is positive when there is room to spare and negative when the box overflows. 1920 x
    // 1200 gives 88 to 1112; 2400 x 1024 fitted to its width gives -128 to 1152. The subtraction
    // is done in 64 bits because fh may have been held at INT_MAX.
    const int top = static_cast<int>((static_cast<long long>(h) - fh) / 2);
    *out = ShapeRect(0, top, w, h - top);
}

void ComputeCoverBox(ShapeRect* out, const ShapeRect* size, float aspect)
{
    if (!out)
        return;
    int w = 0;
    int h = 0;
    if (size) {
        w = size->Width();
        h = size->Height();
    } else if (ShapeDisplay* display = ShapeDisplay::Current()) {
        display->GetSize(w, h);
    }
    *out = ShapeRect(0, 0, w, h);
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
        return;
    const int fw = ClampToInt(static_cast<double>(h) * aspect);
    // An area too narrow for the aspect makes the box overhang at both sides: 1920 x 1200 at 1.875
    // needs 2250, so the box runs from -165 to 2085. Otherwise the overhang, if there is one, is
    // above and below.
    if (w < fw) {
        const int c = (w - fw) / 2;
        *out = ShapeRect(c, 0, w - c, h);
        return;
    }
    const int fh = ClampToInt(static_cast<double>(w) / aspect);
    if (h < fh) {
        const int c = (h - fh) / 2;
        *out = ShapeRect(0, c, w, h - c);
    }
}

void CoverDisplay(Control* control)
{
    if (!control || control->Width <= 0 || control->Height <= 0)
        return;
    ShapeRect box;
    ComputeCoverBox(&box, nullptr, kLayoutAspect);
    // The larger ratio covers both sides, and the other side overhangs. For a 1920 x 1024 box, a
    // 1000 x 500 control takes 2.048 and becomes 2048 x 1024, with its left edge 64 before the
    // box.
    const double d = std::max(static_cast<double>(box.Height()) / control->Height,
                              static_cast<double>(box.Width()) / control->Width);
    const int width = ClampToInt(control->Width * d + 0.5);
    const int height = ClampToInt(control->Height * d + 0.5);
    control->Width = width;
    control->Height = height;
    control->Left = (box.Width() - width) / 2 + box.left;
    control->Top = (box.Height() - height) / 2 + box.top;
}

void KeepLayoutProperties(YRObject* object, bool keepFonts)
{
    if (!object)
        return;
    std::vector<Property>& properties = object->Properties();
    properties.erase(std::remove_if(properties.begin(), properties.end(),
                                    [keepFonts](const Property& p) {
                                        // Fonts are decided by keepFonts alone, whatever their
                                        // names; other kinds need both an integer value and a
                                        // geometry name.
                                        if (p.GetKind() == PROP_FONT)
                                            return !keepFonts;
                                        return !(p.GetKind() == PROP_INT && IsGeometryName(p.GetName()));
                                    }),
                     properties.end());
    // The list was built with room for every property the widget registers;
    // a few are left, and every widget of every open screen holds its list.
    properties.shrink_to_fit();
}

namespace {

// Moves a control along one axis by the layout's margin on it: anchor 1
// towards the start, 2 towards the end, 3 stretched across both margins.
void AnchorAlongAxis(int anchor, double margin, int& position, int& extent)
{
    // Works on the already scaled position, with a margin in window pixels. With a margin of 240,
    // a control at 100 and 300 wide moves to -140 (anchor 1) or 340 (anchor 2), or becomes 780
    // wide at -140 (anchor 3). Anchor 0 leaves it in place.
    switch (anchor) {
    case 1:
        position = ClampToLayout(static_cast<double>(position) - margin);
        break;
    case 2:
        position = ClampToLayout(static_cast<double>(position) + margin);
        break;
    case 3:
        position = ClampToLayout(static_cast<double>(position) - margin);
        // Twice the margin, because the start has already moved back by one and the far edge must
        // move out by one.
        extent = ClampToLayout(static_cast<double>(extent) + 2.0 * margin);
        break;
    default:
        break;
    }
}

} // namespace

// Scales from whatever the control holds now, so a second call without restoring the design values
// would scale twice.
void FitLayoutObject(YRObject& object, const LayoutScale& s, const float* indexPadding)
{
    Control* control = object.GetControl();
    if (!control)
        return;
    Control& c = *control;
    c.Left = ScalePosition(c.Left, s.sx);
    c.Top = ScalePosition(c.Top, s.sy);
    c.Width = ScaleMetric(c.Width, s.sx);
    c.Height = ScaleMetric(c.Height, s.sy);

    // Bits 0-1 anchor the control vertically, bits 2-3 horizontally.
    AnchorAlongAxis(c.GroupId & 3, s.dy, c.Top, c.Height);
    // A GroupId of 9 has vertical anchor 1 and horizontal anchor 2: up and to the right.
    // Stretching must come before the type's fit, which may derive page sizes and column widths
    // from the final size.
    AnchorAlongAxis((c.GroupId >> 2) & 3, s.dx, c.Left, c.Width);

    const int type = object.GetType();
    for (const TypeFit& fit : kTypeFits) {
        if (fit.type == type && fit.is(c)) {
            fit.fit(c, s);
            break;
        }
    }
    // Scales from the caller's design value, not from the label's current one, so repeated fits do
    // not accumulate. The scale is that of the axis the label's Orientation selects.
    if (type == YRTypeName::kBitLabel && indexPadding) {
        if (auto* label = dynamic_cast<BitLabel*>(&c)) {
            const float scale = label->Orientation != 0 ? s.sy : s.sx;
            label->IndexTextPadding = static_cast<float>(ClampToInt(static_cast<double>(*indexPadding) * scale + 0.6));
        }
    }
}

void RefitProject(YRProject& project, const LayoutScale& scale)
{
    for (int i = 0; i < project.ObjectCount(); ++i) {
        YRObject* object = project.GetObject(i);
        if (!object || !object->GetControl())
            continue;
        // Without this restore each refit would build on the last: 100 at 0.5 would become 50,
        // then 25.
        object->ApplyProperties();
        FitLayoutObject(*object, scale, nullptr);
    }
}

void LoadShrunkToFit(HTMLViewer& viewer, ShrunkTypeSize& size, const std::function<bool()>& overflows)
{
    // A size equal to the last shrunk one is this function's own result, so the earlier fitted
    // size is tried again and a shorter document can regain its full type. With 20 shrunk to 17,
    // the next call starts from 20.
    if (viewer.Font.size != size.shrunk)
        size.fitted = viewer.Font.size;
    viewer.Font.size = size.fitted;
    viewer.LoadDocument();
    // Integer division: 20 gives a floor of 15, so at most six loads. The floor is never below 1.
    const int floor = std::max(1, size.fitted * 3 / 4);
    // The document is reloaded before each test so that overflows() judges the current size. At
    // the floor the loop ends even if the document still does not fit.
    while (overflows() && viewer.Font.size > floor) {
        --viewer.Font.size;
        viewer.LoadDocument();
    }
    size.shrunk = viewer.Font.size;
}
