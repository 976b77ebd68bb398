/*
 * Holds a display's drawing state, such as viewport, clip, colour, scale and rotation, and draws
 * text on top of it. TextOut looks a text up in a cache of rasterised entries, has the current
 * font render it in pieces when it is missing or too short for the view, and then draws the entry.
 * The cache is a list ordered by last use, and cacheIndex_ holds iterators into it by key, so the
 * two must change together. TextExtent asks the same cache first, then measured_, then the font. A
 * new text needs a font found by SetFont.
 */
#include "Vexo/display/shapedisplay.h"

#include "Vexo/base/clock.h"
#include "Vexo/display/framedigest.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Vexo/display/privatefont.h"
#include "Vexo/display/shapefont.h"
#include "Vexo/display/shapetext.h"

namespace {

// One observer serves all displays. It is built on first use, so it can be set before a display
// exists.
ShapeDisplay::TextObserver& ObserverSlot()
{
    static ShapeDisplay::TextObserver observer;
    return observer;
}

ShapeDisplay::RectObserver& RectObserverSlot()
{
    static ShapeDisplay::RectObserver observer;
    return observer;
}

// Not owned. A display that is destroyed takes itself out.
std::atomic<ShapeDisplay*> g_currentDisplay{nullptr};

// Wider texts are not rasterised past this many pixels: no screen shows
// them, and a runaway text must not turn into thousands of textures.
constexpr int kMaxRasterisedTextWidth = 16384;

// Texts measured without being drawn, kept at most.
constexpr size_t kMaxMeasuredTexts = 4096;

// The raw bytes have a fixed width, so a number in the key needs no separator after it.
void AppendInt(std::string& key, int v)
{
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    key.append(bytes, sizeof v);
}

}  // namespace

ShapeDisplay::ShapeDisplay() = default;

ShapeDisplay::~ShapeDisplay()
{
    // The index holds iterators into cache_ and currentFont_ points into fonts_, so each is
    // cleared before what it refers to.
    cacheIndex_.clear();
    cache_.clear();
    currentFont_ = nullptr;
    fonts_.clear();
    if (privateFontAdded_)
        PrivateFont::Remove();
    ShapeDisplay* self = this;
    // Empties the slot only if it still names this display; another one made current in the
    // meantime stays.
    g_currentDisplay.compare_exchange_strong(self, nullptr);
}

ShapeDisplay* ShapeDisplay::Current()
{
    return g_currentDisplay.load(std::memory_order_acquire);
}

void ShapeDisplay::SetCurrent(ShapeDisplay* display)
{
    g_currentDisplay.store(display, std::memory_order_release);
}

void ShapeDisplay::GetSize(int& w, int& h) const
{
    w = width_;
    h = height_;
}

void ShapeDisplay::GetScale(float& sx, float& sy) const
{
    sx = scaleX_;
    sy = scaleY_;
}

void ShapeDisplay::GetRotation(float& degrees, float& cx, float& cy) const
{
    degrees = rotation_;
    cx = rotationX_;
    cy = rotationY_;
}

void ShapeDisplay::GetTextScale(float& sx, float& sy) const
{
    sx = textScaleX_;
    sy = textScaleY_;
}

void ShapeDisplay::GetTextColors(uint32_t& text, uint32_t& shadow) const
{
    text = textColor_;
    shadow = shadowColor_;
}

void ShapeDisplay::GetFontSurfaceSize(int& w, int& h) const
{
    w = fontSurfaceWidth_;
    h = fontSurfaceHeight_;
}

// Rotates about (rotationX_, rotationY_) first, then scales about the same point. At 90 degrees
// and scale 1, a point at offset (10, 0) from the centre moves to offset (0, -10). strideFloats
// counts floats, not bytes.
void ShapeDisplay::TransformPoints(float* xy, int n, int strideFloats) const
{
    if (rotation_ == 0.0f && scaleX_ == 1.0f && scaleY_ == 1.0f)
        return;
    const float a = rotation_ * 3.1415927f / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    for (int i = 0; i < n; ++i) {
        float* p = xy + static_cast<ptrdiff_t>(i) * strideFloats;
        const float dx = p[0] - rotationX_;
        const float dy = p[1] - rotationY_;
        p[0] = (dx * c + dy * s) * scaleX_ + rotationX_;
        p[1] = (dy * c - dx * s) * scaleY_ + rotationY_;
    }
}

void ShapeDisplay::SetSize(int w, int h)
{
    width_ = w;
    height_ = h;
}

void ShapeDisplay::Resize(const ShapeRect* rect)
{
    // Null takes the whole size, so SetSize has to come first. The clip is not recomputed here; it
    // keeps its values until the next SetClipRect.
    viewport_ = rect ? *rect : ShapeRect(0, 0, width_, height_);
}

// The clip is relative to the viewport's corner, hence the range from 0 to w. In a viewport 100
// wide, 80 to 150 becomes 80 to 100, and 120 to 150 becomes the empty 100 to 100. Limiting right
// by clip_.left, and bottom by clip_.top, keeps the size from going negative.
bool ShapeDisplay::SetClipRect(const ShapeRect* rect)
{
    const int w = viewport_.Width();
    const int h = viewport_.Height();
    clipping_ = rect != nullptr;
    if (!rect) {
        clip_ = ShapeRect(0, 0, w, h);
        return true;
    }
    // std::clamp needs lo <= hi; a viewport of negative size clips to nothing.
    auto clampTo = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? std::max(lo, hi) : v); };
    clip_.left = clampTo(rect->left, 0, w);
    clip_.right = clampTo(rect->right, clip_.left, w);
    clip_.top = clampTo(rect->top, 0, h);
    clip_.bottom = clampTo(rect->bottom, clip_.top, h);
    return true;
}

void ShapeDisplay::SetColor(uint32_t color)
{
    color_ = color;
}

void ShapeDisplay::SetScale(float sx, float sy)
{
    scaleX_ = sx;
    scaleY_ = sy;
}

void ShapeDisplay::SetRotation(float degrees, float cx, float cy)
{
    // fmod keeps the sign, so -450 gives -90, and a full turn gives 0, which lets TransformPoints
    // return early. Infinity or NaN would otherwise spread into each transformed point.
    rotation_ = std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0.0f;
    rotationX_ = cx;
    rotationY_ = cy;
}

// The request is stored even when no font accepts it, so texts already cached under it are still
// found and drawn. The first font that accepts wins, and AddListener puts the latest at the front.
bool ShapeDisplay::SetFont(const std::string& face, int size, int flags)
{
    fontFace_ = face;
    fontSize_ = size;
    fontFlags_ = flags;
    currentFont_ = nullptr;
    for (const auto& font : fonts_) {
        if (font->AcceptsFont(face, size)) {
            currentFont_ = font.get();
            break;
        }
    }
    return currentFont_ != nullptr;
}

void ShapeDisplay::SetTextColors(uint32_t text, uint32_t shadow)
{
    textColor_ = text;
    shadowColor_ = shadow;
}

void ShapeDisplay::SetTextScale(float sx, float sy)
{
    textScaleX_ = sx;
    textScaleY_ = sy;
}

// Takes ownership of the font. Adding one that is already owned only moves it to the front, since
// a second unique_ptr would delete it twice. The order matters to the next SetFont; currentFont_
// does not change here.
void ShapeDisplay::AddListener(ShapeFont* font)
{
    if (!font)
        return;
    auto it = std::find_if(fonts_.begin(), fonts_.end(), [font](const auto& f) { return f.get() == font; });
    if (it != fonts_.end()) {
        std::rotate(fonts_.begin(), it, it + 1);
        return;
    }
    fonts_.insert(fonts_.begin(), std::unique_ptr<ShapeFont>(font));
    font->SetSurfaceSize(fontSurfaceWidth_, fontSurfaceHeight_);
}

// measured_ remembers fonts by address, so it goes with them: a later font at the same address
// could otherwise match an old measure. Rasterised texts stay in the cache, as they no longer need
// the font.
void ShapeDisplay::ClearListeners()
{
    currentFont_ = nullptr;
    fonts_.clear();
    measured_.clear();
}

void ShapeDisplay::Rectangle(int x, int y, int w, int h)
{
    const Point corners[4] = {Point(x, y), Point(x, y + h), Point(x + w, y + h), Point(x + w, y)};
    Polygon(corners, 4);
}

// Answers that nothing was drawn, as do the two functions below, so a caller can choose another
// way.
bool ShapeDisplay::DrawTexture2(ShapeTexture*, const ShapeRect*, ShapeTexture*, const ShapeRect*, float,
                                const ShapeRect*)
{
    return false;
}

bool ShapeDisplay::DrawArrays(ShapeTexture*, const float*, int, const float*, int, int, int)
{
    return false;
}

bool ShapeDisplay::DrawColorArrays(const float*, int, const uint8_t*, int, int, int)
{
    return false;
}

// Text --------------------------------------------------------------------

std::string ShapeDisplay::MakeKey(const std::string& text, const std::string& face, int size, int flags)
{
    std::string key;
    MakeKeyInto(key, text, face, size, flags);
    return key;
}

// Colours are not part of the key, so several entries can share one; Matches tells them apart.
void ShapeDisplay::MakeKeyInto(std::string& key, const std::string& text, const std::string& face, int size, int flags)
{
    key.clear();
    key.reserve(text.size() + face.size() + 12);
    // The length in front marks where the text ends: text "ab" with face "c" and text "a" with
    // face "bc" would otherwise give the same key.
    AppendInt(key, static_cast<int>(text.size()));
    key += text;
    key += face;
    AppendInt(key, size);
    AppendInt(key, flags);
}

int ShapeDisplay::ScaledFontSize() const
{
    // Only the horizontal scale counts. Size 15 at 1.5 gives 22.5, which is cut to 22.
    const float scaled = static_cast<float>(fontSize_) * textScaleX_;
    // Guards the conversion against a scale that is not a number or huge.
    if (!(std::fabs(scaled) < 100000.0f))
        return fontSize_;
    return static_cast<int>(scaled);
}

ShapeText* ShapeDisplay::FindLastText(const std::string& text)
{
    // The front entry was used last: no other has a later use, so when it
    // matches, the search below would pick it too.
    if (cache_.empty())
        return nullptr;
    ShapeText& front = *cache_.front();
    if (!front.Matches(text, fontFace_, fontSize_, fontFlags_, textColor_, shadowColor_))
        return nullptr;
    front.lastUse = ++useCounter_;
    return &front;
}

ShapeText* ShapeDisplay::FindText(const std::string& text)
{
    if (ShapeText* last = FindLastText(text))
        return last;
    // Looked up for every text drawn: the key is built in place.
    MakeKeyInto(keyBuffer_, text, fontFace_, fontSize_, fontFlags_);
    return FindText(keyBuffer_, text);
}

ShapeText* ShapeDisplay::FindText(const std::string& key, const std::string& text)
{
    auto range = cacheIndex_.equal_range(key);
    CacheList::iterator best = cache_.end();
    for (auto it = range.first; it != range.second; ++it) {
        const ShapeText& entry = **it->second;
        if (!entry.Matches(text, fontFace_, fontSize_, fontFlags_, textColor_, shadowColor_))
            continue;
        if (best == cache_.end() || entry.lastUse > (*best)->lastUse)
            best = it->second;
    }
    if (best == cache_.end())
        return nullptr;
    // splice relinks the node without copying it, so the iterators in the index stay valid. Moving
    // each hit to the front is what keeps the least recently used entry at the back.
    cache_.splice(cache_.begin(), cache_, best);
    (*best)->lastUse = ++useCounter_;
    return best->get();
}

void ShapeDisplay::EraseText(CacheList::iterator it)
{
    // Indexed under the entry's own font, which may not be the current one.
    const ShapeText& entry = **it;
    auto range = cacheIndex_.equal_range(MakeKey(entry.text, entry.face, entry.size, entry.flags));
    for (auto i = range.first; i != range.second; ++i) {
        // Entries that differ only in colour share the key, so the iterator decides which one to
        // drop. The index goes first, because the key is made from the entry that cache_.erase
        // destroys.
        if (i->second == it) {
            cacheIndex_.erase(i);
            break;
        }
    }
    cache_.erase(it);
}

void ShapeDisplay::CacheText(std::unique_ptr<ShapeText> entry)
{
    // A capacity of zero or less means no limit. The eviction comes before the insertion, so it
    // cannot hit the new entry.
    if (cacheCapacity_ > 0 && static_cast<int>(cache_.size()) > cacheCapacity_)
        EraseText(std::prev(cache_.end()));
    entry->lastUse = ++useCounter_;
    std::string key = MakeKey(entry->text, entry->face, entry->size, entry->flags);
    cache_.push_front(std::move(entry));
    cacheIndex_.emplace(std::move(key), cache_.begin());
}

// The number of text columns that can show when drawing starts at x. With a right edge of 500, x =
// 100 gives 400, x = -50 gives 550 and x = 600 gives 0. Under scale or rotation this simple
// difference does not hold, so the full limit is returned. The 64-bit subtraction cannot overflow
// for an extreme x.
int ShapeDisplay::VisibleTextReach(int x) const
{
    if (scaleX_ != 1.0f || scaleY_ != 1.0f || rotation_ != 0.0f)
        return kMaxRasterisedTextWidth;
    const int right = clipping_ ? clip_.right : viewport_.Width();
    return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(right) - x, 0, kMaxRasterisedTextWidth));
}

// Needs a current font, which TextOut checks. Returns null when the text cannot be measured or the
// font has no usable surface; the cache is not touched here.
std::unique_ptr<ShapeText> ShapeDisplay::RasteriseText(const std::string& text, int reach)
{
    ShapeFont* font = currentFont_;
    auto entry = std::make_unique<ShapeText>(this);
    entry->text = text;
    entry->face = fontFace_;
    entry->flags = fontFlags_;
    // The unscaled size, because lookups compare against fontSize_; the font itself is set to the
    // scaled one.
    entry->size = fontSize_;

    font->SetFont(fontFace_, ScaledFontSize(), fontFlags_);
    if (font->PrepareText(text, fontFlags_, textColor_, shadowColor_)) {
        entry->coloured = true;
        entry->textColor = textColor_ & 0xFFFFFFu;
        entry->shadowColor = shadowColor_ & 0xFFFFFFu;
    }
    if (!font->MeasureColored(text, entry->width, entry->height))
        return nullptr;

    int surfaceW = 0, surfaceH = 0;
    if (!font->GetSurfaceSize(surfaceW, surfaceH) || surfaceW <= 0 || surfaceH <= 0) {
        font->EndRender();
        return nullptr;
    }
    // The height can be negative, so only its magnitude counts, here and in the boxes given to
    // callers.
    const int rows = std::min(std::abs(entry->height), surfaceH);
    const int width = std::min(entry->width, kMaxRasterisedTextWidth);
    // Whole pieces up to the reach (one at least): a text scrolled or
    // clipped a little further along still finds its columns made.
    const int wanted = std::max(1, std::min(width, reach));
    // Rounds up to whole surfaces: with a surface 256 wide, a reach of 300 and a text of 1000, two
    // pieces cover 512 columns. A text of 500 stops at its own 500.
    const int made = std::min(width, (wanted + surfaceW - 1) / surfaceW * surfaceW);
    // A piece is drawn over at most the text's width (ShapeText::Draw); one
    // column more keeps what filtering reads past the edge. A short text
    // thus uploads its own columns, not the whole surface width.
    const int columns = std::min(surfaceW, width + 1);
    std::vector<uint8_t> strip;
    for (int covered = 0; covered < made; covered += surfaceW) {
        // The negative offset shifts the text left, so column covered falls on the left edge of
        // the surface.
        if (!font->Render(-covered))
            continue;
        auto piece = CreateTextTexture();
        if (!piece)
            continue;
        const uint8_t* bits = font->GetBits();
        // Copies the used columns into tightly packed rows of 4-byte pixels. A text 40 wide uses
        // 41 columns, so 164 bytes are taken from each 1024-byte row of a surface 256 wide.
        if (bits && columns < surfaceW) {
            const size_t rowBytes = static_cast<size_t>(columns) * 4;
            strip.resize(rowBytes * static_cast<size_t>(rows));
            for (int r = 0; r < rows; ++r)
                std::memcpy(&strip[static_cast<size_t>(r) * rowBytes], bits + static_cast<size_t>(r) * surfaceW * 4,
                            rowBytes);
            bits = strip.data();
        }
        piece->Upload(bits, columns, rows, true);
        piece->SetBlendMode(ShapeTexture::BlendAlpha);
        entry->pieces.push_back(std::move(piece));
    }
    font->EndRender();
    entry->covered = made;
    return entry;
}

void ShapeDisplay::TextOut(const std::string& text, int x, int y)
{
    ShapeText* entry = FindText(text);
    // A text found is the front of the cache now.
    const CacheList::iterator found = entry ? cache_.begin() : cache_.end();
    const int reach = VisibleTextReach(x);
    // An entry made for a narrower view than this one is made again, wider;
    // should that fail, the columns it has are drawn.
    const bool shortOfReach =
        entry && entry->covered < std::min({entry->width, reach, kMaxRasterisedTextWidth});
    // An entry covering 512 of 1000 columns is remade for a reach of 600 but not for 400. The
    // limit is part of the minimum so that a text wider than it, which can never be covered fully,
    // is not remade on each draw.
    if (!entry || shortOfReach) {
        std::unique_ptr<ShapeText> made = currentFont_ ? RasteriseText(text, reach) : nullptr;
        if (!made && !entry)
            return;
        if (made) {
            // The old entry goes before the new one is added, while found still names it; entry
            // then points to freed memory until it is set again below.
            if (entry)
                EraseText(found);
            entry = made.get();
            CacheText(std::move(made));
            ++frameMisses_;
        }
    }
    // A text drawn several times in one frame counts once. drawnMs is what ReleaseIdleTexts goes
    // by, so measuring a text does not keep it alive there.
    if (entry->frameMark != textFrame_) {
        entry->frameMark = textFrame_;
        entry->drawnMs = textFrameMs_;
        ++frameTexts_;
    }
    entry->Draw(x, y);
    // A dry pass only fingerprints the frame; the texts are seen when drawn.
    TextObserver& observer = ObserverSlot();
    if (observer && !FrameDigest::DryRun()) {
        DrawnText drawn;
        drawn.display = this;
        drawn.text = text;
        // The box is the whole text, not cut by the clip, which is passed beside it.
        drawn.box = ShapeRect(x, y, x + entry->width, y + std::abs(entry->height));
        drawn.clipping = clipping_;
        drawn.clip = clip_;
        drawn.face = fontFace_;
        drawn.size = fontSize_;
        drawn.color = textColor_;
        observer(drawn);
    }
}

void ShapeDisplay::SetTextObserver(TextObserver observer) { ObserverSlot() = std::move(observer); }

void ShapeDisplay::SetRectObserver(RectObserver observer) { RectObserverSlot() = std::move(observer); }

void ShapeDisplay::NoteFilledRect(int x, int y, int w, int h) const
{
    const RectObserver& observer = RectObserverSlot();
    if (!observer || w <= 0 || h <= 0 || FrameDigest::DryRun())
        return;
    DrawnRect drawn;
    drawn.display = this;
    drawn.box = ShapeRect(x, y, x + w, y + h);
    drawn.color = color_;
    observer(drawn);
}

// Reports plain rectangles found in a triangle list. Each six vertices count as one when they have
// the same colour and each lies on a corner of their common bounding box; other groups, and those
// under one unit wide or high, are passed over. count is in vertices, and a rest of fewer than six
// is ignored.
void ShapeDisplay::NoteColoredQuads(const float* vertices, int vertexStride, const uint8_t* colors,
                                    int colorStride, int count) const
{
    const RectObserver& observer = RectObserverSlot();
    if (!observer || !vertices || !colors || FrameDigest::DryRun())
        return;
    // A stride of zero or less means tightly packed: 8 bytes for a position, 4 for a colour.
    // Strides are in bytes, so the values are read with memcpy, which needs no alignment.
    const size_t vStep = vertexStride > 0 ? static_cast<size_t>(vertexStride) : 2 * sizeof(float);
    const size_t cStep = colorStride > 0 ? static_cast<size_t>(colorStride) : 4;
    const auto* vBytes = reinterpret_cast<const uint8_t*>(vertices);
    for (int q = 0; q + 6 <= count; q += 6) {
        float xs[6], ys[6];
        uint32_t packed[6];
        for (int i = 0; i < 6; ++i) {
            float xy[2];
            std::memcpy(xy, vBytes + static_cast<size_t>(q + i) * vStep, sizeof xy);
            xs[i] = xy[0];
            ys[i] = xy[1];
            std::memcpy(&packed[i], colors + static_cast<size_t>(q + i) * cStep, 4);
        }
        const float x0 = *std::min_element(xs, xs + 6), x1 = *std::max_element(xs, xs + 6);
        const float y0 = *std::min_element(ys, ys + 6), y1 = *std::max_element(ys, ys + 6);
        bool quad = true;
        for (int i = 0; i < 6 && quad; ++i)
            quad = packed[i] == packed[0] && (xs[i] == x0 || xs[i] == x1) && (ys[i] == y0 || ys[i] == y1);
        if (!quad || x1 - x0 < 1.0f || y1 - y0 < 1.0f)
            continue;
        DrawnRect drawn;
        drawn.display = this;
        drawn.box = ShapeRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
        drawn.color = packed[0];
        observer(drawn);
    }
}

void ShapeDisplay::BeginTextFrame()
{
    lastFrameTexts_ = frameTexts_;
    lastFrameMisses_ = frameMisses_;
    frameTexts_ = 0;
    frameMisses_ = 0;
    // The new number makes the marks left by the last frame stale, so each text counts again. The
    // clock is read once here for all texts of the frame.
    ++textFrame_;
    textFrameMs_ = Clock::TickMs();
}

// Releases texts not drawn for at least idleMs; 0 releases them all. With the clock at 5 and a
// text drawn at 0xFFFFFFFB, the difference is 10 ms.
size_t ShapeDisplay::ReleaseIdleTexts(uint32_t idleMs)
{
    const uint32_t now = Clock::TickMs();
    size_t released = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // Taken before EraseText, which invalidates it; other list iterators survive.
        auto next = std::next(it);
        // Unsigned difference: right across the wrap of the millisecond clock.
        if (static_cast<uint32_t>(now - (*it)->drawnMs) >= idleMs) {
            EraseText(it);
            ++released;
        }
        it = next;
    }
    return released;
}

void ShapeDisplay::ReleaseTextMeasures()
{
    // Swapping with an empty container also gives back storage that clear() may keep.
    decltype(measured_)().swap(measured_);
    for (const auto& font : fonts_)
        font->ReleaseKept();
}

// Tries the cheapest source first and rasterises nothing. A hit in the text cache counts as a use
// and so delays eviction.
bool ShapeDisplay::TextExtent(const std::string& text, int& w, int& h)
{
    if (const ShapeText* last = FindLastText(text)) {
        w = last->width;
        h = std::abs(last->height);
        return true;
    }
    std::string& key = keyBuffer_;
    MakeKeyInto(key, text, fontFace_, fontSize_, fontFlags_);
    if (const ShapeText* entry = FindText(key, text)) {
        w = entry->width;
        h = std::abs(entry->height);
        return true;
    }
    if (!currentFont_)
        return false;
    const int scaled = ScaledFontSize();
    auto known = measured_.find(key);
    // The key holds neither the font object nor the scaled size, so both are compared here. A
    // measure made under another text scale is replaced below.
    if (known != measured_.end() && known->second.font == currentFont_ && known->second.scaledSize == scaled) {
        w = known->second.width;
        h = known->second.height;
        return true;
    }
    currentFont_->SetFont(fontFace_, scaled, fontFlags_);
    if (!currentFont_->TextExtent(text, w, h))
        return false;
    // Drops all measures at once instead of tracking their age; those still needed are measured
    // again.
    if (measured_.size() >= kMaxMeasuredTexts)
        measured_.clear();
    measured_[key] = Measured{currentFont_, scaled, w, h};
    return true;
}

bool ShapeDisplay::InitFonts(int surfaceWidth, int surfaceHeight, int capacity)
{
    // Gives back an earlier add of the private font, so repeated calls do not raise its count, and
    // drops texts made with the old surface size.
    ReleaseFonts();
    cacheCapacity_ = capacity;
    fontSurfaceWidth_ = surfaceWidth;
    fontSurfaceHeight_ = surfaceHeight;
    for (const auto& font : fonts_)
        font->SetSurfaceSize(surfaceWidth, surfaceHeight);
    // The private font is optional: without it the display still counts as initialised. The flag
    // ties each successful add to one Remove.
    if (!PrivateFont::Add("bsf.dat"))
        return true;
    privateFontAdded_ = true;
    return true;
}

// Drops the cached texts, the measures and this display's hold on the private font. The fonts in
// fonts_ stay registered; ClearListeners is what removes them.
void ShapeDisplay::ReleaseFonts()
{
    cacheIndex_.clear();
    cache_.clear();
    measured_.clear();
    if (!privateFontAdded_)
        return;
    PrivateFont::Remove();
    privateFontAdded_ = false;
}

bool ShapeDisplay::PrivateFontLoaded()
{
    // The count is shared by the process, so an add made by another display answers true here too.
    return PrivateFont::IsLoaded();
}
