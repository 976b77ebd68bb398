#include "Vexo/display/shapefontwin32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "Vexo/base/textutil.h"
#include "Vexo/display/privatefont.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "surface pixels are packed as little-endian R, G, B, A");

namespace {

constexpr size_t kMaxFaceBytes = 31;
// GDI picks a default height for 0; the program's usual size 12 is 16 pixels.
constexpr int kDefaultPixelSize = 16;
// Beyond this glyphs would cost megabytes each; nothing on screen is larger.
constexpr int kMaxPixelSize = 1024;
// Surfaces past this would be refused by GDI as well.
constexpr long long kMaxSurfacePixels = 4096LL * 4096LL;
constexpr size_t kMaxGlyphCacheBytes = 16u << 20;
constexpr size_t kMaxRememberedMatches = 4096;

// The face name the program asks for, and what stands in for it here.
struct FaceAlias {
    const char* windowsName;
    const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {"微軟正黑體", "Noto Sans CJK TC"},
};

std::string FamilyFor(const std::string& face)
{
    for (const FaceAlias& alias : kFaceAliases) {
        if (strcasecmp(face.c_str(), alias.windowsName) == 0)
            return alias.family;
    }
    return face;
}

std::vector<uint32_t> CodePoints(const std::string& text)
{
    const std::u16string wide = Utf8ToWide(text);
    std::vector<uint32_t> out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

// Loads fontconfig's configuration once and frees it at exit, so that the
// process ends with nothing of it left allocated.
bool InitFontconfig()
{
    static const bool ready = [] {
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

// A glyph as rendered: face, glyph, pixel size and the synthesised styles.
struct GlyphKey {
    FT_Face face;
    FT_UInt index;
    int pixelSize;
    bool embolden;
    bool oblique;
    bool operator==(const GlyphKey& o) const
    {
        return face == o.face && index == o.index && pixelSize == o.pixelSize && embolden == o.embolden &&
               oblique == o.oblique;
    }
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const
    {
        const size_t style = (static_cast<size_t>(k.pixelSize) << 2) | (k.embolden ? 2u : 0u) | (k.oblique ? 1u : 0u);
        return std::hash<const void*>()(k.face) ^ (std::hash<FT_UInt>()(k.index) * 0x9E3779B97F4A7C15ull) ^
               (style * 0xC2B2AE3D27D4EB4Full);
    }
};

struct GlyphBitmap {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

}  // namespace

// The FreeType state: the library, the faces opened so far, fontconfig's
// answers, and the selected font with its glyph cache.
struct ShapeFontWin32::Engine {
    ~Engine()
    {
        glyphs.clear();
        for (auto& entry : faces) {
            if (entry.second)
                FT_Done_Face(entry.second);
        }
        if (library)
            FT_Done_FreeType(library);
    }

    FT_Face OpenFace(const std::string& file, int index)
    {
        const std::string key = file + '\n' + std::to_string(index);
        auto it = faces.find(key);
        if (it != faces.end())
            return it->second;
        FT_Face face = nullptr;
        if (!library || FT_New_Face(library, file.c_str(), index, &face) != 0)
            face = nullptr;
        if (face && !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        faces.emplace(key, face);
        return face;
    }

    // fontconfig's choice of file for a family, weight and slant.
    bool Match(const std::string& family, int weight, bool italic, uint32_t codePoint, std::string& file,
               int& index)
    {
        const auto key = std::make_tuple(family, weight, italic, codePoint);
        auto it = matches.find(key);
        if (it != matches.end()) {
            file = it->second.first;
            index = it->second.second;
            return !file.empty();
        }
        file.clear();
        index = 0;
        if (InitFontconfig()) {
            FcPattern* pattern = FcPatternCreate();
            if (!family.empty())
                FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            if (codePoint != 0) {
                FcCharSet* charset = FcCharSetCreate();
                FcCharSetAddChar(charset, codePoint);
                FcPatternAddCharSet(pattern, FC_CHARSET, charset);
                FcCharSetDestroy(charset);
            }
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(nullptr, pattern, &result);
            if (match) {
                FcChar8* path = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                    file = reinterpret_cast<const char*>(path);
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        // Texts full of characters no face has would grow this without end.
        if (matches.size() >= kMaxRememberedMatches)
            matches.clear();
        matches.emplace(key, std::make_pair(file, index));
        return !file.empty();
    }

    // The face that draws c: the selected one, else a fallback that has it.
    FT_Face FaceFor(uint32_t c)
    {
        if (FT_Get_Char_Index(face, c) != 0)
            return face;
        auto it = fallback.find(c);
        if (it != fallback.end())
            return it->second;
        FT_Face chosen = face;
        std::string file;
        int index = 0;
        if (Match(std::string(), weight, italic, c, file, index)) {
            FT_Face candidate = OpenFace(file, index);
            if (candidate && FT_Get_Char_Index(candidate, c) != 0)
                chosen = candidate;
        }
        if (fallback.size() >= kMaxRememberedMatches)
            fallback.clear();
        fallback.emplace(c, chosen);
        return chosen;
    }

    // Shared so that a layout keeps its glyphs when the cache is trimmed.
    std::shared_ptr<const GlyphBitmap> Glyph(FT_Face f, FT_UInt index)
    {
        const GlyphKey key{f, index, pixelSize, embolden, oblique};
        auto it = glyphs.find(key);
        if (it != glyphs.end())
            return it->second;
        if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
            FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return nullptr;
        FT_GlyphSlot slot = f->glyph;
        if (oblique && !(f->style_flags & FT_STYLE_FLAG_ITALIC))
            FT_GlyphSlot_Oblique(slot);
        if (embolden && !(f->style_flags & FT_STYLE_FLAG_BOLD))
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return nullptr;
        auto made = std::make_shared<GlyphBitmap>();
        GlyphBitmap& glyph = *made;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        for (int r = 0; r < glyph.rows; ++r) {
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            for (int c = 0; c < glyph.width; ++c) {
                uint8_t v = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c >> 3] >> (7 - (c & 7))) & 1) * 255
                                                                     : row[c];
                glyph.coverage[static_cast<size_t>(r) * glyph.width + c] = v;
            }
        }
        glyphBytes += glyph.coverage.size() + sizeof glyph;
        if (glyphBytes > kMaxGlyphCacheBytes) {
            glyphs.clear();
            glyphBytes = glyph.coverage.size() + sizeof glyph;
        }
        glyphs.emplace(key, made);
        return made;
    }

    void Select(FT_Face f, std::string familyName, std::string fileName, int px, int w, bool i, bool u)
    {
        face = f;
        family = std::move(familyName);
        file = std::move(fileName);
        pixelSize = px;
        weight = w;
        italic = i;
        underline = u;
        embolden = w >= 600;
        oblique = i;
        // Screens switch between a few fonts all the time: glyphs are kept
        // per size and style (their key says which), so switching costs no
        // rendering. The fallback faces were chosen for this selection.
        const bool sameGlyphs = f == cacheFace && px == cachePixelSize && embolden == cacheEmbolden &&
                                oblique == cacheOblique;
        if (!sameGlyphs) {
            fallback.clear();
            cacheFace = f;
            cachePixelSize = px;
            cacheEmbolden = embolden;
            cacheOblique = oblique;
        }
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
        const FT_Size_Metrics& m = face->size->metrics;
        ascender = static_cast<int>(std::ceil(m.ascender / 64.0));
        descender = static_cast<int>(std::floor(m.descender / 64.0));
        const double scale = m.y_scale / 65536.0 / 64.0;
        underlineThickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
        underlineTop = ascender - static_cast<int>(std::lround(face->underline_position * scale)) -
                       underlineThickness / 2;
    }

    int CellHeight() const { return ascender - descender; }

    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;
    std::map<std::tuple<std::string, int, bool, uint32_t>, std::pair<std::string, int>> matches;

    FT_Face face = nullptr;
    std::string family;
    std::string file;
    int pixelSize = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool embolden = false;
    bool oblique = false;
    int ascender = 0;
    int descender = 0;
    int underlineTop = 0;
    int underlineThickness = 1;
    std::unordered_map<uint32_t, FT_Face> fallback;
    std::unordered_map<GlyphKey, std::shared_ptr<const GlyphBitmap>, GlyphKeyHash> glyphs;
    size_t glyphBytes = 0;
    // The selection the glyph cache and fallback faces were made for.
    FT_Face cacheFace = nullptr;
    int cachePixelSize = 0;
    bool cacheEmbolden = false;
    bool cacheOblique = false;
};

// The glyphs of one text placed along the line.
struct ShapeFontWin32::Layout {
    struct Item {
        std::shared_ptr<const GlyphBitmap> glyph;
        int x;
    };
    std::vector<Item> items;
    int width = 0;
    // How far a glyph's ink reaches from its pen position, over all items,
    // and whether the pen positions never go back: then a piece of a long
    // text looks only at the glyphs that can reach it.
    int inkLeft = 0;
    int inkRight = 0;
    bool ascending = true;
};

ShapeFontWin32::ShapeFontWin32() : engine_(std::make_unique<Engine>()), layout_(std::make_unique<Layout>())
{
    if (FT_Init_FreeType(&engine_->library) != 0)
        engine_->library = nullptr;
}

void ShapeFontWin32::PrepareFontConfiguration() { InitFontconfig(); }

ShapeFontWin32::~ShapeFontWin32() = default;

std::string ShapeFontWin32::GetFontFile() const
{
    return engine_->face ? engine_->file : std::string();
}

void ShapeFontWin32::ReleaseKept()
{
    // A new map, not clear(): its buckets go as well.
    decltype(engine_->glyphs)().swap(engine_->glyphs);
    engine_->glyphBytes = 0;
}

size_t ShapeFontWin32::GetGlyphCacheBytes() const
{
    return engine_->glyphBytes;
}

std::string ShapeFontWin32::GetFontFamily() const
{
    return engine_->face ? engine_->family : std::string();
}

bool ShapeFontWin32::SetSurfaceSize(int w, int h)
{
    if (w <= 0 || h <= 0 || w == surfaceWidth_ || h == surfaceHeight_)
        return !pixels_.empty();
    pixels_.clear();
    pixels_.shrink_to_fit();
    surfaceWidth_ = w;
    surfaceHeight_ = h;
    if (static_cast<long long>(w) * h > kMaxSurfacePixels)
        return false;
    pixels_.assign(static_cast<size_t>(w) * h, 0);
    blankFromRow_ = 0;
    blankColor_ = 0;
    return true;
}

bool ShapeFontWin32::SetFont(const std::string& face, int size, int flags)
{
    if (face.empty() || face.size() > kMaxFaceBytes)
        return false;
    const bool made = CreateFont(face, FontHeight(size), (flags & Bold) ? 700 : 400, (flags & Italic) != 0,
                                 (flags & Underline) != 0);
    flags_ = flags;
    return made;
}

bool ShapeFontWin32::CreateFont(const std::string& face, int height, int weight, bool italic, bool underline)
{
    Engine& e = *engine_;
    const FT_Face selected = e.face;
    const bool sameStyle =
        height == height_ && weight == weight_ && italic == madeItalic_ && underline == madeUnderline_;
    e.face = nullptr;
    height_ = 0;
    weight_ = 0;
    measuring_ = false;

    int px = height < 0 ? -height : height;
    if (px == 0)
        px = kDefaultPixelSize;
    px = std::min(px, kMaxPixelSize);

    std::string family = FamilyFor(face);
    std::string file;
    int index = 0;
    const std::string privateFamily = PrivateFont::Family();
    if (!privateFamily.empty() && family == privateFamily) {
        file = PrivateFont::Path();
    } else if (!e.Match(family, weight, italic, 0, file, index)) {
        return false;
    }
    FT_Face ftFace = e.OpenFace(file, index);
    if (!ftFace)
        return false;
    // Screens switch fonts for every text they measure or draw: the face
    // selected last, asked for again, is kept as it is.
    if (ftFace == selected && sameStyle && (ftFace->family_name || e.family == family)) {
        e.face = selected;
        height_ = height;
        weight_ = weight;
        return true;
    }
    e.Select(ftFace, ftFace->family_name ? ftFace->family_name : family, file, px, weight, italic, underline);
    height_ = height;
    weight_ = weight;
    madeItalic_ = italic;
    madeUnderline_ = underline;
    return true;
}

bool ShapeFontWin32::PrepareText(const std::string& text, int flags, uint32_t textColor, uint32_t shadowColor)
{
    if (ShapeFont::PrepareText(text, flags, textColor, shadowColor)) {
        textColor_ = textColor & 0xFFFFFFu;
        shadowColor_ = shadowColor & 0xFFFFFFu;
        return true;
    }
    // Plain text is white coverage that the display tints.
    textColor_ = 0xFFFFFFu;
    shadowColor_ = 0;
    return false;
}

bool ShapeFontWin32::LayoutText(const std::string& text, Layout& layout)
{
    Engine& e = *engine_;
    layout.items.clear();
    layout.width = 0;
    layout.inkLeft = 0;
    layout.inkRight = 0;
    layout.ascending = true;
    if (!e.face)
        return false;
    int x = 0;
    for (uint32_t c : CodePoints(text)) {
        // Control characters take no room, as in a single-line text out.
        if (c < 0x20)
            continue;
        FT_Face f = e.FaceFor(c);
        std::shared_ptr<const GlyphBitmap> glyph = e.Glyph(f, FT_Get_Char_Index(f, c));
        if (!glyph)
            continue;
        const int advance = glyph->advance;
        layout.inkLeft = std::min(layout.inkLeft, glyph->left);
        layout.inkRight = std::max(layout.inkRight, glyph->left + glyph->width);
        layout.ascending = layout.ascending && advance >= 0;
        layout.items.push_back({std::move(glyph), x});
        // Keeps absurd texts within int range.
        if (x > (1 << 28))
            break;
        x += advance;
    }
    layout.width = x;
    return true;
}

bool ShapeFontWin32::MeasureColored(const std::string& text, int& w, int& h)
{
    measuring_ = false;
    if (pixels_.empty() || !engine_->face || text.empty())
        return false;
    if (!LayoutText(text, *layout_))
        return false;
    text_ = text;
    textWidth_ = layout_->width;
    textHeight_ = engine_->CellHeight();
    measuring_ = true;
    w = textWidth_;
    h = -textHeight_;
    return true;
}

void ShapeFontWin32::PaintCoverage(const Layout& layout, int x, int y, std::vector<uint8_t>& coverage, int rows)
{
    const int W = surfaceWidth_;
    const int H = rows;
    const Engine& e = *engine_;
    // An opaque background clears the text's cell first.
    const int cellTop = std::max(0, y), cellBottom = std::min(H, y + e.CellHeight());
    const int cellLeft = std::max(0, x), cellRight = std::min(W, x + layout.width);
    for (int r = cellTop; r < cellBottom; ++r) {
        if (cellLeft < cellRight)
            std::fill(coverage.begin() + static_cast<ptrdiff_t>(r) * W + cellLeft,
                      coverage.begin() + static_cast<ptrdiff_t>(r) * W + cellRight, 0);
    }
    const int baseline = y + e.ascender;
    auto first = layout.items.begin();
    auto last = layout.items.end();
    if (layout.ascending) {
        // Only glyphs whose ink can fall within 0..W: a text many pieces wide
        // costs each piece its own glyphs, not the whole text again.
        const int64_t from = -int64_t(x) - layout.inkRight;
        const int64_t to = int64_t(W) - x - layout.inkLeft;
        first = std::partition_point(first, last, [from](const Layout::Item& i) { return i.x < from; });
        last = std::partition_point(first, last, [to](const Layout::Item& i) { return i.x < to; });
    }
    for (auto it = first; it != last; ++it) {
        const Layout::Item& item = *it;
        const GlyphBitmap& g = *item.glyph;
        const int gx = x + item.x + g.left;
        if (gx >= W || gx + g.width <= 0)
            continue;
        const int gy = baseline - g.top;
        for (int r = 0; r < g.rows; ++r) {
            const int sy = gy + r;
            if (sy < 0 || sy >= H)
                continue;
            const uint8_t* src = &g.coverage[static_cast<size_t>(r) * g.width];
            uint8_t* dst = &coverage[static_cast<size_t>(sy) * W];
            const int c0 = std::max(0, -gx), c1 = std::min(g.width, W - gx);
            for (int c = c0; c < c1; ++c)
                dst[gx + c] = std::max(dst[gx + c], src[c]);
        }
    }
    if (e.underline) {
        for (int t = 0; t < e.underlineThickness; ++t) {
            const int sy = y + e.underlineTop + t;
            if (sy < cellTop || sy >= cellBottom || cellLeft >= cellRight)
                continue;
            std::fill(coverage.begin() + static_cast<ptrdiff_t>(sy) * W + cellLeft,
                      coverage.begin() + static_cast<ptrdiff_t>(sy) * W + cellRight, 255);
        }
    }
}

bool ShapeFontWin32::Render(int x)
{
    if (!measuring_ || text_.empty() || pixels_.empty() || x >= surfaceWidth_ || x + textWidth_ < 0)
        return false;
    const int W = surfaceWidth_;
    const int H = surfaceHeight_;
    const int TH = textHeight_;
    // Nothing is painted above the row the shadow and outline reach, one
    // above the text: only that band is worked on (top-down rows band..H-1).
    const int band = std::max(0, H - TH - 1);
    const int rows = H - band;
    const size_t n = static_cast<size_t>(W) * rows;

    // Coverage buffers are top-down; the surface's memory is bottom-up.
    std::vector<uint8_t> coverage(n, 0);
    std::vector<uint8_t> layer;
    if (flags_ & Outline) {
        // The text spread one pixel in four directions; the surface is not
        // cleared between the passes and each pass is ORed in.
        layer.assign(n, 0);
        static const int kOffsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : kOffsets) {
            PaintCoverage(*layout_, x + d[0], H - d[1] - TH - band, coverage, rows);
            for (size_t i = 0; i < n; ++i)
                layer[i] |= coverage[i];
        }
        std::fill(coverage.begin(), coverage.end(), 0);
    } else if (flags_ & Shadow) {
        // One pixel right and one up.
        PaintCoverage(*layout_, x + 1, H - TH - 1 - band, coverage, rows);
        layer = coverage;
        std::fill(coverage.begin(), coverage.end(), 0);
    }
    PaintCoverage(*layout_, x, H - TH - band, coverage, rows);

    // Rows above the band hold no coverage: the colour with alpha 0, as the
    // composition below would give them. Of those, only the rows the last
    // texts wrote, or all of them for another colour, are filled again: the
    // whole surface is some sixty times a short text's band.
    const uint32_t empty = layer.empty() ? textColor_ : shadowColor_;
    const int fillTo = blankColor_ == empty ? std::max(blankFromRow_, rows) : H;
    std::fill(pixels_.begin() + static_cast<ptrdiff_t>(rows) * W, pixels_.begin() + static_cast<ptrdiff_t>(fillTo) * W,
              empty);
    blankFromRow_ = rows;
    blankColor_ = empty;
    // Local copies: the colours are not reloaded after every pixel stored,
    // and the plain rows below are one simple loop the compiler widens.
    const uint32_t textColor = textColor_, shadowColor = shadowColor_;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* cov = &coverage[static_cast<size_t>(r) * W];
        uint32_t* out = &pixels_[static_cast<size_t>(rows - 1 - r) * W];
        if (layer.empty()) {
            for (int c = 0; c < W; ++c)
                out[c] = (static_cast<uint32_t>(cov[c]) << 24) | textColor;
            continue;
        }
        const uint8_t* lay = &layer[static_cast<size_t>(r) * W];
        for (int c = 0; c < W; ++c) {
            const uint32_t a = cov[c];
            const uint32_t la = lay[c];
            uint32_t mixed = ((la | a) & 0xFF) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t t = (textColor >> shift) & 0xFF;
                const uint32_t l = (shadowColor >> shift) & 0xFF;
                mixed |= ((t * a + l * (255 - a)) / 255) << shift;
            }
            out[c] = mixed;
        }
    }
    return true;
}

void ShapeFontWin32::EndRender()
{
    measuring_ = false;
}

bool ShapeFontWin32::TextExtent(const std::string& text, int& w, int& h)
{
    if (pixels_.empty() || !engine_->face)
        return false;
    Layout layout;
    if (!LayoutText(text, layout))
        return false;
    w = layout.width;
    h = engine_->CellHeight();
    return true;
}

bool ShapeFontWin32::AcceptsFont(const std::string&, int)
{
    return true;
}

const uint8_t* ShapeFontWin32::GetBits()
{
    return pixels_.empty() ? nullptr : reinterpret_cast<const uint8_t*>(pixels_.data());
}

bool ShapeFontWin32::GetSurfaceSize(int& w, int& h)
{
    if (pixels_.empty())
        return false;
    w = surfaceWidth_;
    h = surfaceHeight_;
    return true;
}
