/*
 * Turns lines of markup into a scrollable page that reports pressed and hovered links.
 * LoadDocument copies the viewer's font, colours and size into the document, parses it and calls
 * BuildLayout, which copies the results back and rebuilds the form controls and scroll ranges.
 * Update starts this again when Width changes. Painting and hit testing walk the same lines and
 * shift page coordinates by the same margin and scroll offsets, so the two must be changed
 * together. Items live in the document's lines, which a load clears, so item pointers must not
 * outlast it.
 */
#include "Vexo/html/htmlviewer.h"

#include <algorithm>
#include <atomic>

#include "Vexo/display/image.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewerhscrollbar.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/glyph.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/yrobject.h"

namespace {

// Shared by all viewers; while it is null, pages get no form controls. A new factory takes effect
// at a viewer's next BuildLayout.
std::atomic<HTMLViewer::FormControlFactory> g_formControlFactory{nullptr};

// The names stand in the order of the SCROLL_ values, so index 2 is SCROLL_HORIZONTAL.
PropertyEnum ScrollTypes(int32_t index)
{
    return PropertyEnum({"SCROLL_NONE", "SCROLL_VERTICAL", "SCROLL_HORIZONTAL", "SCROLL_BOTH"}, index);
}

// The document keeps colours without alpha.
int32_t PackRGB(const Color& color)
{
    return static_cast<int32_t>(Canvas::PackColor(color) & 0xFFFFFFu);
}

// Red, green and blue from a packed colour; alpha stays.
void TakeRGB(Color& color, int32_t packed)
{
    // Red is the lowest byte: 0xFF8000 gives red 0, green 128 / 255 (about 0.5) and blue 1.
    const uint32_t v = static_cast<uint32_t>(packed);
    color.r = static_cast<float>(v & 0xFF) / 255.0f;
    color.g = static_cast<float>((v >> 8) & 0xFF) / 255.0f;
    color.b = static_cast<float>((v >> 16) & 0xFF) / 255.0f;
}

bool IsFormItem(const HTMLItem& item)
{
    return item.kind == HTMLItem::ITEM_SUBMIT || item.kind == HTMLItem::ITEM_TEXT_INPUT ||
           item.kind == HTMLItem::ITEM_TEXT_AREA || item.kind == HTMLItem::ITEM_CHECK_BOX;
}

}  // namespace

// document_ is set from ownDocument_, so ownDocument_ must stay declared before it in the class.
HTMLViewer::HTMLViewer()
    : vbar_(RefPtr<HTMLViewerVScrollBar>::Adopt(new HTMLViewerVScrollBar(this))),
      hbar_(RefPtr<HTMLViewerHScrollBar>::Adopt(new HTMLViewerHScrollBar(this))),
      ownDocument_(std::make_unique<HTMLDocument>()),
      document_(ownDocument_.get())
{
    // The member Color hides the type of that name here, hence ::Color.
    Color = ::Color(1.0f, 1.0f, 1.0f, 1.0f);
    Font.textColor = ::Color(0.0f, 0.0f, 0.0f, 1.0f);
    AddChild(vbar_);
    AddChild(hbar_);
}

HTMLViewer::~HTMLViewer()
{
    // A bar kept alive elsewhere must not reach back to us.
    vbar_->DetachOwner();
    hbar_->DetachOwner();
}

void HTMLViewer::SetFormControlFactory(FormControlFactory factory)
{
    g_formControlFactory.store(factory);
}

void HTMLViewer::LoadDocument(bool keepState, int)
{
    HTMLDocument& doc = *document_;
    // Width 300 with margin 4 leaves 292; a panel narrower than its two margins gets 0 instead of
    // a negative width.
    doc.pageWidth = std::max(0, PixelMath::Clamp(static_cast<int64_t>(Width) - 2 * static_cast<int64_t>(ClientMargin)));
    doc.fontFace = Font.face;
    doc.fontSize = Font.size;
    doc.textColor = PackRGB(Font.textColor);
    doc.linkColor = PackRGB(LinkColor);
    doc.activeLinkColor = PackRGB(ALinkColor);
    // Unlike the other colours this one is not masked by PackRGB, but BuildLayout takes back only
    // red, green and blue, so the viewer's own alpha stays.
    doc.backgroundColor = static_cast<int32_t>(Canvas::PackColor(Color));
    doc.pageHeight = Height;
    doc.lineSpacing = LineSpacing;
    if (Glyph.image)
        doc.backgroundImage = Glyph.image->GetPath();

    doc.ClearOpenElements();
    doc.ClearLines();
    doc.Parse(Document.GetText(false));
    // A kept position may lie beyond the new range; FitScrollBar pulls it back at the bar's next
    // Update.
    if (!keepState) {
        vbar_->Position = 0;
        hbar_->Position = 0;
    }
    BuildLayout(&doc, false);
    // Update compares against these two; without them it would parse the page again on each call.
    laidOutWidth_ = Width;
    laidOutHeight_ = Height;
}

void HTMLViewer::BuildLayout(HTMLDocument* document, bool keepColours)
{
    document_ = document ? document : ownDocument_.get();
    const HTMLDocument& doc = *document_;
    // What the document holds here becomes the viewer's own title, colours and font, and the next
    // LoadDocument starts from those values.
    if (!keepColours) {
        title_ = doc.title;
        TakeRGB(Color, doc.backgroundColor);
        TakeRGB(LinkColor, doc.linkColor);
        TakeRGB(ALinkColor, doc.activeLinkColor);
        Font.face = doc.fontFace;
        Font.size = doc.fontSize;
        TakeRGB(Font.textColor, doc.textColor);
        // Text is made opaque, while the link colours keep their alpha, because DrawItem reads an
        // alpha of 0 there as "do not use this colour".
        Font.textColor.a = 1.0f;
        if (!doc.backgroundImage.empty()) {
            TextureCache* cache = TextureCache::Current();
            Glyph.image = cache ? cache->Acquire(doc.backgroundImage) : nullptr;
        }
    }
    const int64_t margins = 2 * static_cast<int64_t>(ClientMargin);
    contentWidth_ = PixelMath::Clamp(doc.pageWidth + margins);
    contentHeight_ = PixelMath::Clamp(doc.contentHeight + margins);
    RebuildFormControls();
    UpdateScrollRange();
}

// Each control is made for one item of the current document, so the whole set is replaced whenever
// the layout is. A null from the factory leaves that item without a control.
void HTMLViewer::RebuildFormControls()
{
    formControls_.clear();
    const FormControlFactory factory = g_formControlFactory.load();
    if (!factory)
        return;
    for (HTMLItem* item : document_->GetItems()) {
        if (!IsFormItem(*item))
            continue;
        if (RefPtr<Control> control = factory(this, item))
            formControls_.push_back(std::move(control));
    }
}

void HTMLViewer::UpdateScrollRange()
{
    vbar_->Min = 0;
    int64_t max = static_cast<int64_t>(contentHeight_) - Height;
    if (ScrollByLine)
        max = LineAtOffset(PixelMath::Clamp(max));
    if (max < 0)
        max = 0;
    else if (ScrollByLine && static_cast<int64_t>(LineOffset(PixelMath::Clamp(max))) + Height < contentHeight_)
        ++max;
    vbar_->Max = PixelMath::Clamp(max);

    hbar_->Min = 0;
    hbar_->Max = std::max(0, PixelMath::Clamp(static_cast<int64_t>(contentWidth_) - Width));
}

void HTMLViewer::FitScrollBar(ChildScrollBar& bar, int direction) const
{
    if (bar.Position > bar.Max)
        bar.Position = bar.Max;
    else if (bar.Position < bar.Min)
        bar.Position = bar.Min;
    // ScrollType shows a bar even when there is nothing to scroll; AutoScroll shows it only for a
    // range that is not empty.
    bar.Visible = (AutoScroll && bar.Max > bar.Min) || ScrollType == SCROLL_BOTH || ScrollType == direction;
}

int32_t HTMLViewer::LineOffset(int32_t n) const
{
    if (!document_)
        return -1;
    // This must come before the cast to size_t, which would turn -1 into a huge count and give the
    // height of the whole page.
    if (n < 0)
        return 0;
    const auto& lines = document_->GetLines();
    const size_t count = std::min(static_cast<size_t>(n), lines.size());
    int64_t sum = 0;
    for (size_t k = 0; k < count; ++k)
        sum += lines[k]->height;
    return PixelMath::Clamp(sum);
}

int32_t HTMLViewer::LineAtOffset(int32_t y) const
{
    if (!document_)
        return 0;
    const auto& lines = document_->GetLines();
    int64_t sum = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        sum += lines[k]->height;
        if (sum > y)
            return static_cast<int32_t>(k);
    }
    return lines.empty() ? 0 : static_cast<int32_t>(lines.size() - 1);
}

int32_t HTMLViewer::ScrollX() const
{
    return hbar_->Position;
}

int32_t HTMLViewer::ScrollY() const
{
    // The vertical bar's Position is a line index or a pixel offset depending on ScrollByLine, so
    // pixel code must come through here and not read the bar.
    return ScrollByLine ? LineOffset(vbar_->Position) : vbar_->Position;
}

HTMLItem* HTMLViewer::ItemAtPoint(int x, int y, bool linksOnly) const
{
    if (!document_ || x < 0 || y < 0 || x > Width || y > Height)
        return nullptr;
    // From page to viewer coordinates: with margin 4 and a scroll of 40, an item at y = 60 appears
    // at 24. The first match in line order wins.
    const int64_t dx = static_cast<int64_t>(ClientMargin) - ScrollX();
    const int64_t dy = static_cast<int64_t>(ClientMargin) - ScrollY();
    for (const auto& line : document_->GetLines()) {
        for (HTMLItem& item : line->items) {
            if (linksOnly && item.link.empty())
                continue;
            const int64_t ix = item.x + dx;
            const int64_t iy = item.y + dy;
            if (ix < x && x < ix + item.width && iy < y && y < iy + item.height)
                return &item;
        }
    }
    return nullptr;
}

namespace {

// HTMLViewer's own design properties, after its base's, in the order they are
// registered and applied.
void HTMLViewerProperties(HTMLViewer& w, PropertyWalk walk)
{
    // One list serves both applying and registering, so names and order cannot drift apart between
    // the two.
    walk("Document", w.Document)("Font", w.Font)("LinkColor", w.LinkColor)
        ("ALinkColor", w.ALinkColor)("LinkUnderline", w.LinkUnderline)
        ("HotSpotColor", w.HotSpotColor)("AutoScroll", w.AutoScroll)
        ("ScrollByLine", w.ScrollByLine).EnumIndex("ScrollType", w.ScrollType, ScrollTypes)
        ("ClientMargin", w.ClientMargin)("LineSpacing", w.LineSpacing);
}

}  // namespace

void HTMLViewer::ApplyProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::ApplyProperties(object, prefix);
    HTMLViewerProperties(*this, {object, prefix, PropertyWalk::Apply});
    vbar_->ApplyProperties(object, prefix + "VScrollBar.");
    hbar_->ApplyProperties(object, prefix + "HScrollBar.");
    // Must come last: the parse reads the font, colours, margin and markup that were applied
    // above.
    LoadDocument();
}

void HTMLViewer::RegisterProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::RegisterProperties(object, prefix);
    HTMLViewerProperties(*this, {object, prefix, PropertyWalk::Register});
    vbar_->RegisterProperties(object, prefix + "VScrollBar.");
    hbar_->RegisterProperties(object, prefix + "HScrollBar.");
}

void HTMLViewer::Update()
{
    // Width is tested first because LoadDocument also records Height and refits the ranges, so a
    // change of both needs no second step.
    if (Width != laidOutWidth_) {
        LoadDocument(true, 0);
    } else if (Height != laidOutHeight_) {
        // The page stays as it was laid out; only how much of it is
        // beyond the view changes.
        laidOutHeight_ = Height;
        UpdateScrollRange();
    }
    BitPanel::Update();
}

void HTMLViewer::Paint()
{
    // Each step draws over the one before, so the form controls cover the page and the bevel
    // covers both.
    DrawBackground();
    DrawContent();
    for (const RefPtr<Control>& control : formControls_)
        control->Paint();
    DrawBevel();
    Control::Paint();
}

void HTMLViewer::DrawContent()
{
    if (!document_ || !Canvas::DrawingDisplay())
        return;
    // The page coordinate shown at the viewer's left edge, and below it the one at the top: a
    // scroll of 40 with margin 4 gives 36. Subtracting it from an item's position gives the place
    // to draw.
    const int64_t ox = static_cast<int64_t>(ScrollX()) - ClientMargin;
    const int64_t oy = static_cast<int64_t>(ScrollY()) - ClientMargin;
    ShapeRect clip(0, 0, Width, Height);
    GetCanvas().GetClipRect(clip);
    for (const auto& line : document_->GetLines()) {
        for (HTMLItem& item : line->items) {
            const int64_t left = item.x;
            const int64_t top = item.y;
            const int64_t right = left + item.width;
            const int64_t bottom = top + item.height;
            if (left > ox + Width || right < ox || top > oy + Height || bottom < oy)
                continue;
            // The same test against the canvas clip, which may be smaller than the viewer, so that
            // items outside it cost no drawing.
            if (left - ox >= clip.right || right - ox < clip.left || top - oy >= clip.bottom ||
                bottom - oy < clip.top)
                continue;
            DrawItem(item, PixelMath::Clamp(left - ox), PixelMath::Clamp(top - oy));
        }
    }
}

void HTMLViewer::DrawItem(HTMLItem& item, int x, int y)
{
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(x, y);
    if (item.kind == HTMLItem::ITEM_TEXT) {
        // Characters of size 0 (a title outside head, a text area's value)
        // take no space and are not shown.
        if (item.fontSize <= 0)
            return;
        TextStyle style = Font;
        // The layout placed the item; the viewer's own alignment (a layout
        // may centre its font) would move the text off its place, half a
        // line above the viewer's top with vertical centring.
        style.hAlign = TextStyle::AlignLeft;
        style.vAlign = TextStyle::VAlignNone;
        style.face = item.face;
        style.size = item.fontSize;
        style.bold = item.bold;
        style.italic = item.italic;
        TakeRGB(style.textColor, item.color);
        style.textColor.a = 1.0f;
        const bool link = !item.link.empty();
        // OnMouseMove sets hover on links only. LinkColor is the hovered colour here, ALinkColor
        // the colour at rest; with an alpha of 0 either one leaves the item's own colour.
        if (item.hover) {
            if (LinkColor.a > 0.0f)
                style.textColor = LinkColor;
            if (HotSpotColor.a > 0.0f) {
                canvas.SetPenColor(HotSpotColor);
                // Filled before the text is put out, or it would cover it.
                canvas.FillRect(item.width, item.height);
            }
        } else if (link && ALinkColor.a > 0.0f) {
            style.textColor = ALinkColor;
        }
        style.underline = (link && LinkUnderline) || item.underline;
        canvas.SetTextStyle(style);
        canvas.TextOut(item.text);
        return;
    }
    if (item.kind != HTMLItem::ITEM_IMAGE || !item.texture)
        return;
    // The cache may have let the picture go since the page was laid out:
    // draw only what it still holds.
    TextureCache* cache = TextureCache::Current();
    // For an image item, text is the key the cache finds the picture by.
    Image* image = cache ? cache->Find(item.text) : nullptr;
    if (!image)
        return;
    image->SetBlendMode(1);
    ::Glyph glyph;
    glyph.image = image;
    glyph.x = item.srcLeft;
    glyph.y = item.srcTop;
    glyph.width = item.srcWidth;
    glyph.height = item.srcHeight;
    // An item with a laid-out size has its source rectangle stretched to that size; otherwise the
    // glyph is drawn without a target size.
    if (item.width > 0 && item.height > 0) {
        glyph.Stretch = true;
        canvas.DrawGlyphSized(item.width, item.height, glyph, false);
    } else {
        canvas.DrawGlyph(glyph, false);
    }
}

void HTMLViewer::OnMouseMove(int x, int y)
{
    RefPtr<Control> keep(this);
    BitPanel::OnMouseMove(x, y);
    if (!document_)
        return;
    // All flags are cleared first, so at most one item is highlighted, even when a link spans
    // several items.
    for (const auto& line : document_->GetLines()) {
        for (HTMLItem& item : line->items)
            item.hover = false;
    }
    if (HTMLItem* hot = ItemAtPoint(x, y, true)) {
        hot->hover = true;
        // Links are compared by text, so moving between two items with the same href reports
        // nothing new.
        if (hot->link == hotLink_)
            return;
        hotLink_ = hot->link;
        // A copy: the handler may load another page meanwhile.
        const std::string link = hotLink_;
        Fire(handlers.onHotLink, link.c_str());
        return;
    }
    if (hotLink_.empty())
        return;
    // Cleared before the handler runs, so leaving a link is reported once; null tells the listener
    // that no link is under the pointer.
    hotLink_.clear();
    Fire(handlers.onHotLink, static_cast<const char*>(nullptr));
}

void HTMLViewer::OnMouseDown(int button, int x, int y)
{
    RefPtr<Control> keep(this);
    BitPanel::OnMouseDown(button, x, y);
    if (button != 0 && button != 1)
        return;
    if (const HTMLItem* item = ItemAtPoint(x, y, true)) {
        // Copied because the handler may load another page, which clears the items.
        const std::string link = item->link;
        Fire(handlers.onLink, link);
    }
}

void HTMLViewer::OnScroll(int delta)
{
    // The result may leave the range until the bar's next Update pulls it back.
    vbar_->Position = PixelMath::Add(vbar_->Position, delta);
    BitPanel::OnScroll(delta);
}
