/*
 * Fills one line of a page with items and decides when it is full. TryAdd first judges the width
 * by a cheap estimate from byte count and font size, and asks the display's font for real extents
 * only when that estimate passes maxWidth. The running sum estimate_ is valid while
 * estimatedItems_ equals the item count; Measure(true) rebuilds both. A text run's width may hold
 * an estimate or an exact value, whichever was set last.
 */
#include "Vexo/html/htmlline.h"

#include <algorithm>

#include "Vexo/display/image.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/display/shapetexture.h"
#include "Vexo/display/texturecache.h"

namespace {

// Up to four integers as "%d %d %d %d" reads them: the ones before the
// first that cannot be read are taken, the rest stay 0. Held to the int range.
void ReadRect(const std::string& text, int32_t out[4])
{
    size_t i = 0;
    for (int k = 0; k < 4; ++k) {
        while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negative = text[i++] == '-';
        // Reading stops here and leaves the rest at 0: "10 20 x 40" gives 10, 20, 0, 0.
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return;
        int64_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Capped just above the int range: v * 10 cannot overflow however many digits follow,
            // and Clamp still sees a value too large.
            v = std::min<int64_t>(v * 10 + (text[i] - '0'), int64_t(1) << 32);
            ++i;
        }
        out[k] = PixelMath::Clamp(negative ? -v : v);
    }
}

// Text runs with characters and a size are measured; other items keep the
// size they were given.
bool IsSizedText(const HTMLItem& item)
{
    return item.kind == HTMLItem::ITEM_TEXT && !item.text.empty() && item.fontSize > 0;
}

int FontFlags(const HTMLItem& item)
{
    // Links are measured underlined, as they are drawn.
    return (item.bold ? 1 : 0) | (item.italic ? 2 : 0) | ((item.underline || !item.link.empty()) ? 4 : 0);
}

}  // namespace

// The width starts at maxWidth and stays there until items are measured; the height given is a
// minimum, since measuring only raises it.
HTMLLine::HTMLLine(int32_t maxWidth_, int32_t height_) : width(maxWidth_), height(height_), maxWidth(maxWidth_) {}

// Size 10 at a text scale of 1 gives height 13 and, for five bytes, width 45 (5 * 13 * 0.7 = 45.5,
// cut to a whole pixel).
void HTMLLine::EstimateSize(int32_t size, size_t bytes, int32_t& w, int32_t& h)
{
    float sx = 1.0f;
    float sy = 1.0f;
    if (ShapeDisplay* display = ShapeDisplay::Current())
        display->GetTextScale(sx, sy);
    h = PixelMath::Trunc(static_cast<float>(size) * sx * 1.33f);
    w = PixelMath::Trunc(static_cast<float>(bytes) * static_cast<float>(h) * 0.7f);
}

// Falls back to the estimate when there is no display, the font cannot be set or the extent fails,
// so the caller gets a size either way.
void HTMLLine::TextSize(const std::string& face, int32_t size, int flags, const std::string& text, int32_t& w,
                        int32_t& h)
{
    ShapeDisplay* display = ShapeDisplay::Current();
    int tw = 0;
    int th = 0;
    if (display && display->SetFont(face, size, flags) && display->TextExtent(text, tw, th)) {
        w = tw;
        h = th;
        return;
    }
    EstimateSize(size, text.size(), w, h);
}

void HTMLLine::MeasureExactly(HTMLItem& item)
{
    HTMLItem::Extent& m = item.measured;
    const int flags = FontFlags(item);
    // A fresh item's flags of -1 equal no result of FontFlags, so the first call has to measure.
    if (m.flags != flags || m.fontSize != item.fontSize || m.text != item.text || m.face != item.face) {
        TextSize(item.face, item.fontSize, flags, item.text, m.width, m.height);
        m.text = item.text;
        m.face = item.face;
        m.fontSize = item.fontSize;
        m.flags = flags;
    }
    item.width = m.width;
    item.height = m.height;
}

// Works the estimate out afresh, since the width of a run may hold an exact measurement that never
// went into estimate_.
int64_t HTMLLine::EstimateOf(const HTMLItem& item)
{
    if (!IsSizedText(item))
        return item.width;
    int32_t w = 0;
    int32_t h = 0;
    EstimateSize(item.fontSize, item.text.size(), w, h);
    return w;
}

void HTMLLine::Estimate(HTMLItem& item)
{
    if (IsSizedText(item))
        EstimateSize(item.fontSize, item.text.size(), item.width, item.height);
    height = std::max(height, item.height);
}

void HTMLLine::Measure(bool estimate)
{
    if (estimate)
        estimatedItems_ = items.size();
    int64_t sum = 0;
    for (HTMLItem& item : items) {
        if (IsSizedText(item)) {
            if (estimate)
                EstimateSize(item.fontSize, item.text.size(), item.width, item.height);
            else
                MeasureExactly(item);
        }
        sum += item.width;
        height = std::max(height, item.height);
    }
    width = PixelMath::Clamp(sum);
    if (estimate)
        estimate_ = sum;
}

bool HTMLLine::MergeItems()
{
    bool joined = false;
    // The index stays put after a merge, so the grown run is tested against its next neighbour
    // too: A A A B becomes AAA B.
    for (size_t i = 0; i + 1 < items.size();) {
        HTMLItem& first = items[i];
        const HTMLItem& next = items[i + 1];
        if (!first.SameStyle(next)) {
            ++i;
            continue;
        }
        first.text += next.text;
        first.width = PixelMath::Add(first.width, next.width);
        first.height = std::max(first.height, next.height);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        joined = true;
    }
    Measure(true);
    return joined;
}

void HTMLLine::SizeImage(HTMLItem& item)
{
    int32_t rect[4] = {0, 0, 0, 0};
    if (!item.face.empty())
        ReadRect(item.face, rect);
    const int32_t l = rect[0], t = rect[1], w = rect[2], h = rect[3];

    TextureCache* cache = TextureCache::Current();
    if (Image* image = cache ? cache->Acquire(item.text) : nullptr) {
        ShapeTexture* texture = image->GetTexture();
        if (!texture)
            return;
        item.texture = image;
        const int32_t iw = image->GetWidth();
        const int32_t ih = image->GetHeight();
        const int32_t tw = texture->GetWidth();
        const int32_t th = texture->GetHeight();
        // A texture without pixels cannot scale a part of the picture.
        if (item.face.empty() || tw <= 0 || th <= 0) {
            item.width = iw;
            item.height = ih;
            return;
        }
        // The rectangle counts in texture pixels, the item's size in image pixels: with an image
        // 200 wide on a texture 400 wide, left 100 and width 100 give item width 50, srcLeft 0.25
        // and srcWidth 0.25.
        item.width = w > 0 ? PixelMath::MulDiv(iw, w, tw) : iw;
        item.height = h > 0 ? PixelMath::MulDiv(ih, h, th) : ih;
        item.srcLeft = static_cast<float>(l) / static_cast<float>(tw);
        item.srcTop = static_cast<float>(t) / static_cast<float>(th);
        item.srcWidth = w != 0 ? static_cast<float>(w) / static_cast<float>(tw) : 1.0f;
        item.srcHeight = h != 0 ? static_cast<float>(h) / static_cast<float>(th) : 1.0f;
        return;
    }
    // A missing picture still takes the space the page gave it.
    if (item.text.empty() || item.face.empty())
        return;
    item.width = w;
    item.height = h;
    if (w > 0)
        item.srcLeft = static_cast<float>(l) / static_cast<float>(w);
    if (h > 0)
        item.srcTop = static_cast<float>(t) / static_cast<float>(h);
    item.srcWidth = 1.0f;
    item.srcHeight = 1.0f;
}

bool HTMLLine::TryAdd(HTMLItem& item)
{
    // Sized before the closed test, so an image this line refuses goes back to the caller with its
    // size already set.
    if (item.kind == HTMLItem::ITEM_IMAGE && item.width == 0)
        SizeImage(item);
    if (closed)
        return false;
    // The first item is taken whatever its width; one wider than maxWidth would otherwise fit on
    // no line.
    if (items.empty()) {
        items.push_back(item);
        Measure(true);
        return true;
    }

    // The line as it stands is merged and its estimate known: the new item
    // can only join the run before it, and only the runs it touches are
    // estimated again.
    if (estimatedItems_ != items.size()) {
        estimate_ = 0;
        for (const HTMLItem& i : items)
            estimate_ += EstimateOf(i);
    }
    // What a merge changes in the last run, to put it back (copying the run
    // would cost its length at every character).
    const size_t keptBytes = items.back().text.size();
    const int32_t keptWidth = items.back().width;
    const int32_t keptHeight = items.back().height;
    const int64_t keptEstimate = estimate_;
    const size_t before = items.size();
    items.push_back(item);
    // Bound only after push_back, which may move the items in memory.
    HTMLItem& previous = items[before - 1];
    if (previous.SameStyle(items.back())) {
        // The old share comes off before the text grows, and the merged run is then estimated
        // whole, because truncation makes the parts differ from it: at size 10, 6 and 5 bytes give
        // 54 + 45 = 99, but 11 bytes give 100.
        estimate_ -= EstimateOf(previous);
        previous.text += items.back().text;
        previous.width = PixelMath::Add(previous.width, items.back().width);
        previous.height = std::max(previous.height, items.back().height);
        items.pop_back();
    }
    Estimate(items.back());
    estimate_ += items.back().width;
    estimatedItems_ = items.size();
    width = PixelMath::Clamp(estimate_);
    if (width <= maxWidth)
        return true;
    Measure(false);
    if (width <= maxWidth)
        return true;

    // Put the line back as it was.
    if (items.size() == before) {
        // An unchanged count means the item was merged, so its bytes are cut off the run's end;
        // otherwise it stands alone and is popped.
        HTMLItem& last = items.back();
        last.text.resize(keptBytes);
        last.width = keptWidth;
        last.height = keptHeight;
    } else {
        items.pop_back();
    }
    estimate_ = keptEstimate;
    estimatedItems_ = items.size();
    width = maxWidth;
    return false;
}
