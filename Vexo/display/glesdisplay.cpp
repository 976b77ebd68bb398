#include "Vexo/display/glesdisplay.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Vexo/display/framedigest.h"
#include "Vexo/display/glestexture.h"

namespace {

std::atomic<bool> g_nonPowerOfTwo{false};
std::atomic<int> g_maxTextureSize{0};

// More points than this are refused: the vertex buffer's size would overflow.
constexpr int kMaxPolygonPoints = 1 << 24;
// Queued quads past this go out, keeping the queue's memory small (and
// their vertices within reach of 16-bit indices).
constexpr size_t kMaxQueuedQuads = 4096;
static_assert(kMaxQueuedQuads * 4 <= 65536, "quad indices are 16-bit");
// The display whose queue holds quads (GL is used from the main thread only).
glesDisplay* g_pendingDisplay = nullptr;
// Text atlas pages: 4 MB each, enough for the text cache's usual texts in
// one or two of them; texts past the limit get textures of their own. The
// first page starts an eighth as high, room for a first screen's texts, and
// grows as more come: the driver clears a texture's whole storage when it is
// made, which for a full page would hold up the first frame.
constexpr int kAtlasPageSide = 1024;
constexpr int kAtlasMaxPages = 4;
constexpr int kAtlasFirstPageRows = 128;

void ComponentsOf(uint32_t c, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>((c >> (8 * i)) & 0xFF) / 255.0f;
}

// The indices of queued quads' triangles, (0, 1, 2) then (2, 1, 3) of each
// quad's four vertices: a strip's order. The driver then fetches and
// transforms four vertices a quad instead of six.
const GLushort* QuadIndices()
{
    static const std::vector<GLushort> indices = [] {
        std::vector<GLushort> all(kMaxQueuedQuads * 6);
        static const int kOrder[6] = {0, 1, 2, 2, 1, 3};
        for (size_t q = 0; q < kMaxQueuedQuads; ++q)
            for (int i = 0; i < 6; ++i)
                all[q * 6 + static_cast<size_t>(i)] = static_cast<GLushort>(q * 4 + static_cast<size_t>(kOrder[i]));
        return all;
    }();
    return indices.data();
}

bool HasExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all)
        return false;
    const size_t len = std::strlen(name);
    for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += len) {
        const bool startsWord = p == all || p[-1] == ' ';
        const bool endsWord = p[len] == '\0' || p[len] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// Texture coordinates of a rectangle (null: the whole picture) of a texture.
void TexCoordsOf(const glesTexture* t, const ShapeRect* src, float& s0, float& t0, float& s1, float& t1)
{
    const float aw = static_cast<float>(t->GetAllocatedWidth());
    const float ah = static_cast<float>(t->GetAllocatedHeight());
    if (t->IsPacked()) {
        // The picture's rows lie bottom-up from its place in the page.
        const ShapeRect whole(0, 0, t->GetWidth(), t->GetHeight());
        const ShapeRect& r = src ? *src : whole;
        const int x = t->GetPackedX();
        const int top = t->GetPackedY() + t->GetHeight();
        s0 = static_cast<float>(x + r.left) / aw;
        s1 = static_cast<float>(x + r.right) / aw;
        t0 = static_cast<float>(top - r.top) / ah;
        t1 = static_cast<float>(top - r.bottom) / ah;
        return;
    }
    if (src) {
        s0 = static_cast<float>(src->left) / aw;
        t0 = static_cast<float>(src->top) / ah;
        s1 = static_cast<float>(src->right) / aw;
        t1 = static_cast<float>(src->bottom) / ah;
    } else {
        s0 = t0 = 0.0f;
        s1 = static_cast<float>(t->GetWidth()) / aw;
        t1 = static_cast<float>(t->GetHeight()) / ah;
    }
    // Display textures hold their rows bottom-up.
    if (t->GetDisplay()) {
        t0 = 1.0f - t0;
        t1 = 1.0f - t1;
    }
}

bool IsScaled(const glesTexture* t, const ShapeRect* src, const ShapeRect& dst)
{
    const int sw = src ? src->Width() : t->GetWidth();
    const int sh = src ? src->Height() : t->GetHeight();
    return sw != dst.Width() || sh != dst.Height();
}

void SetFilter(GLint filter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// The vertices and unit-0 texture coordinates of a textured quad on the
// destination (the whole viewport for null), transformed by the display's
// scale and rotation, as a four-vertex strip.
struct Quad {
    ShapeRect dst;
    float xy[8];
    float st[8];
};

void MakeQuad(const ShapeDisplay& display, const glesTexture* t, const ShapeRect* src, const ShapeRect* dst,
              Quad& quad)
{
    const ShapeRect& vp = display.GetViewport();
    quad.dst = dst ? *dst : ShapeRect(0, 0, vp.Width(), vp.Height());
    float s0, t0, s1, t1;
    TexCoordsOf(t, src, s0, t0, s1, t1);
    const float x0 = static_cast<float>(quad.dst.left), y0 = static_cast<float>(quad.dst.top);
    const float x1 = static_cast<float>(quad.dst.right), y1 = static_cast<float>(quad.dst.bottom);
    const float xy[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
    const float st[8] = {s0, t0, s0, t1, s1, t0, s1, t1};
    std::copy(xy, xy + 8, quad.xy);
    std::copy(st, st + 8, quad.st);
    display.TransformPoints(quad.xy, 4);
}

// Binds the texture on unit 0 (modulated by the colour) and points the
// vertex and texture-coordinate arrays at the quad.
void BindQuad(const glesTexture* t, const Quad& quad)
{
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t->GetName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, quad.xy);
    glTexCoordPointer(2, GL_FLOAT, 0, quad.st);
}

// Whether a strip's four values (x0, y0) (x0, y1) (x1, y0) (x1, y1) make an
// axis-aligned rectangle: x and s pair by the first index, y and t by the second.
bool AxisAligned(const float* v)
{
    return v[0] == v[2] && v[4] == v[6] && v[1] == v[5] && v[3] == v[7];
}

// Cuts the span a..b (in either order) to lo..hi, moving the texture
// coordinates sa..sb (null when untextured) in proportion. A span inside
// keeps its exact values. False when nothing of it is left.
bool CutSpan(float& a, float& b, float* sa, float* sb, float lo, float hi)
{
    const float from = std::min(a, b), to = std::max(a, b);
    if (!(from < to) || to <= lo || from >= hi)
        return false;
    if (from >= lo && to <= hi)
        return true;
    const float na = std::min(std::max(a, lo), hi);
    const float nb = std::min(std::max(b, lo), hi);
    if (sa && sb) {
        const float span = b - a;
        const float ds = *sb - *sa;
        const float s0 = *sa + (na - a) / span * ds;
        const float s1 = *sa + (nb - a) / span * ds;
        *sa = s0;
        *sb = s1;
    }
    a = na;
    b = nb;
    return true;
}

// Cuts an axis-aligned strip (xy, and st when not null) to the clip
// rectangle. False when nothing is left to draw.
bool CutQuad(float* xy, float* st, const ShapeRect& clip)
{
    float sx0 = st ? st[0] : 0.0f, sx1 = st ? st[4] : 0.0f;
    float ty0 = st ? st[1] : 0.0f, ty1 = st ? st[3] : 0.0f;
    float x0 = xy[0], x1 = xy[4], y0 = xy[1], y1 = xy[3];
    if (!CutSpan(x0, x1, st ? &sx0 : nullptr, st ? &sx1 : nullptr, static_cast<float>(clip.left),
                 static_cast<float>(clip.right)))
        return false;
    if (!CutSpan(y0, y1, st ? &ty0 : nullptr, st ? &ty1 : nullptr, static_cast<float>(clip.top),
                 static_cast<float>(clip.bottom)))
        return false;
    const float cutXy[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
    std::copy(cutXy, cutXy + 8, xy);
    if (st) {
        const float cutSt[8] = {sx0, ty0, sx0, ty1, sx1, ty0, sx1, ty1};
        std::copy(cutSt, cutSt + 8, st);
    }
    return true;
}

glesTexture* AsGles(ShapeTexture* texture)
{
    auto* t = dynamic_cast<glesTexture*>(texture);
    return t && t->GetName() != 0 ? t : nullptr;
}

// Fingerprints count elements of elementBytes each, stride bytes apart (0:
// packed), as GL would read them.
void MixStrided(const void* base, int stride, size_t elementBytes, int count)
{
    const auto* bytes = static_cast<const unsigned char*>(base);
    const size_t step = stride > 0 ? static_cast<size_t>(stride) : elementBytes;
    for (int i = 0; i < count; ++i)
        FrameDigest::MixBytes(bytes + static_cast<size_t>(i) * step, elementBytes);
}

void MixState(uint32_t texture, bool blend, bool additive, bool alphaTest, bool linear)
{
    FrameDigest::Mix(static_cast<uint64_t>(texture) << 8 | (blend ? 1u : 0u) | (additive ? 2u : 0u) |
                     (alphaTest ? 4u : 0u) | (linear ? 8u : 0u));
}

}  // namespace

glesDisplay::~glesDisplay()
{
    // The context may be gone already: what is queued is dropped.
    if (g_pendingDisplay == this)
        g_pendingDisplay = nullptr;
    // The cached texts go while their atlas still knows its pages.
    ReleaseFonts();
    atlas_.reset();
}

void glesDisplay::FlushPending()
{
    if (g_pendingDisplay)
        g_pendingDisplay->Flush();
}

size_t glesDisplay::ReleaseIdleTexts(uint32_t idleMs)
{
    const size_t released = ShapeDisplay::ReleaseIdleTexts(idleMs);
    // Drawn out, the freed places settle; then the pages left empty go.
    Flush();
    if (atlas_)
        atlas_->ReleaseEmptyPages();
    return released;
}

void glesDisplay::FlushPendingTexture(uint32_t name)
{
    if (g_pendingDisplay && name != 0 && g_pendingDisplay->batch_.state.texture == name)
        g_pendingDisplay->Flush();
}

void glesDisplay::QueueQuad(const QuadState& wanted, const float* quadXy, const float* quadSt)
{
    MixState(wanted.texture, wanted.blend, wanted.additive, wanted.alphaTest, wanted.linear);
    FrameDigest::Mix(GetColor());
    FrameDigest::MixFloats(quadXy, 8);
    if (quadSt && atlas_ && atlas_->IsPage(wanted.texture)) {
        // Texels of the page, not fractions of it: a page that grew shows
        // the same picture, and a frame drawn from it is the same frame.
        const float size[2] = {static_cast<float>(atlas_->GetPageWidth()),
                               static_cast<float>(atlas_->GetPageHeight())};
        float texels[8];
        for (int i = 0; i < 8; ++i)
            texels[i] = std::round(quadSt[i] * size[i % 2] * 256.0f) / 256.0f;
        FrameDigest::MixFloats(texels, 8);
    } else if (quadSt) {
        FrameDigest::MixFloats(quadSt, 8);
    }
    FrameDigest::Mix(scissorOn_ ? 1 : 0);
    if (scissorOn_)
        FrameDigest::MixBytes(scissor_, sizeof scissor_);
    FrameDigest::PlacePoints(quadXy, 4, 0, 1.0f);
    if (FrameDigest::DryRun())
        return;
    float xy[8];
    float stCut[8];
    std::copy(quadXy, quadXy + 8, xy);
    const float* st = nullptr;
    if (quadSt) {
        std::copy(quadSt, quadSt + 8, stCut);
        st = stCut;
    }
    // Cut on the CPU where the quad is an axis-aligned rectangle: the clip
    // then changes nothing in GL and the queue runs on across clip
    // rectangles (a list's cells each set one).
    const bool cut = scissorOn_ && AxisAligned(xy) && (!st || AxisAligned(st));
    if (cut && !CutQuad(xy, st ? stCut : nullptr, GetClipRect()))
        return;
    const bool needsScissor = scissorOn_ && !cut;
    // Within a draw limit a quad is drawn as without it, under a scissor
    // cut to the limit (its texture coordinates stay those of a whole
    // frame); one wholly outside goes nowhere.
    // The box around the strip's four vertices, for the limit and the batch.
    float left = xy[0], top = xy[1], right = xy[0], bottom = xy[1];
    for (int v = 1; v < 4; ++v) {
        left = std::min(left, xy[2 * v]);
        right = std::max(right, xy[2 * v]);
        top = std::min(top, xy[2 * v + 1]);
        bottom = std::max(bottom, xy[2 * v + 1]);
    }
    if (limitOn_ && OutsideLimit(left, top, right, bottom))
        return;

    QuadState state = wanted;
    const bool opaqueFill = state.texture == 0 && (GetColor() >> 24) == 0xFF;
    // Opaque fills blend to exactly their colour, so they share a batch with
    // translucent fills instead of splitting it (a bevel's lines beside a
    // button's face).
    if (batch_.quads > 0 && !(batch_.state == state) && state.texture == 0 && batch_.state.texture == 0 &&
        state.alphaTest == batch_.state.alphaTest) {
        QuadState blended = state;
        blended.blend = true;
        blended.additive = false;
        blended.linear = false;
        const bool batchJoins = batch_.state.blend ? !batch_.state.additive : batch_.opaqueFills;
        const bool quadJoins = state.blend ? !state.additive : opaqueFill;
        if (batchJoins && quadJoins) {
            state = blended;
            batch_.state = blended;
        }
    }
    // Fills and runs of packed texts share the page: a fill samples its
    // white block, which the colour modulates to exactly the fill's colour.
    float white[8];
    if (batch_.quads > 0 && !(batch_.state == state) && JoinsPage(state, opaqueFill)) {
        for (int v = 0; v < 4; ++v) {
            white[2 * v] = atlas_->WhiteS();
            white[2 * v + 1] = atlas_->WhiteT();
        }
        if (state.texture == 0) {
            state = batch_.state;
            st = white;
        } else {
            batch_.st.clear();
            for (size_t q = 0; q < batch_.quads; ++q)
                batch_.st.insert(batch_.st.end(), white, white + 8);
            batch_.state = state;
        }
    }
    if (batch_.quads > 0 && !(batch_.state == state))
        Flush();
    // A quad that needs the scissor joins only quads the box leaves whole;
    // one that does not, only a batch drawn without a scissor of its own.
    if (batch_.quads > 0 && needsScissor &&
        (batch_.scissored ? !std::equal(scissor_, scissor_ + 4, batch_.box) : !BatchInsideScissor()))
        Flush();
    if (batch_.quads > 0 && !needsScissor && batch_.scissored &&
        !(scissorOn_ && std::equal(scissor_, scissor_ + 4, batch_.box)))
        Flush();
    if (batch_.quads >= kMaxQueuedQuads)
        Flush();
    if (g_pendingDisplay && g_pendingDisplay != this)
        g_pendingDisplay->Flush();
    if (batch_.quads == 0) {
        batch_.opaqueFills = true;
        batch_.scissored = false;
        batch_.bounds[0] = left;
        batch_.bounds[1] = top;
        batch_.bounds[2] = right;
        batch_.bounds[3] = bottom;
    }
    if (needsScissor) {
        batch_.scissored = true;
        std::copy(scissor_, scissor_ + 4, batch_.box);
    }
    batch_.bounds[0] = std::min(batch_.bounds[0], left);
    batch_.bounds[1] = std::min(batch_.bounds[1], top);
    batch_.bounds[2] = std::max(batch_.bounds[2], right);
    batch_.bounds[3] = std::max(batch_.bounds[3], bottom);
    batch_.opaqueFills = batch_.opaqueFills && opaqueFill;
    batch_.state = state;
    // The strip's four vertices; QuadIndices makes its two triangles.
    batch_.xy.insert(batch_.xy.end(), xy, xy + 8);
    if (st)
        batch_.st.insert(batch_.st.end(), st, st + 8);
    const uint32_t colour = GetColor();
    const uint8_t c[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    for (int v = 0; v < 4; ++v)
        batch_.rgba.insert(batch_.rgba.end(), c, c + 4);
    ++batch_.quads;
    ++quadCount_;
    g_pendingDisplay = this;
}

bool glesDisplay::JoinsPage(const QuadState& quad, bool opaqueFill) const
{
    if (!atlas_)
        return false;
    const bool quadIsFill = quad.texture == 0;
    const QuadState& text = quadIsFill ? batch_.state : quad;
    const QuadState& fill = quadIsFill ? quad : batch_.state;
    if (fill.texture != 0 || !atlas_->IsPage(text.texture))
        return false;
    if (!text.blend || text.additive || text.alphaTest != fill.alphaTest)
        return false;
    // Blended or not, an opaque fill comes out as its colour.
    const bool fillOpaque = quadIsFill ? opaqueFill : batch_.opaqueFills;
    return fill.blend ? !fill.additive : fillOpaque;
}

void glesDisplay::ApplyBlendState(const QuadState& state)
{
    if (state.blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, state.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    if (state.alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_NOTEQUAL, 0.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

bool glesDisplay::BatchInsideScissor() const
{
    if (!scissorOn_)
        return true;
    int surfaceW = 0, surfaceH = 0;
    GetSize(surfaceW, surfaceH);
    const ShapeRect& vp = GetViewport();
    // In GL's window coordinates, rows counted from the bottom.
    const float left = static_cast<float>(vp.left) + batch_.bounds[0];
    const float right = static_cast<float>(vp.left) + batch_.bounds[2];
    const float low = static_cast<float>(surfaceH - vp.top) - batch_.bounds[3];
    const float high = static_cast<float>(surfaceH - vp.top) - batch_.bounds[1];
    return left >= static_cast<float>(scissor_[0]) && right <= static_cast<float>(scissor_[0] + scissor_[2]) &&
           low >= static_cast<float>(scissor_[1]) && high <= static_cast<float>(scissor_[1] + scissor_[3]);
}

void glesDisplay::ApplyScissor()
{
    ScissorTo(scissorOn_ ? scissor_ : nullptr);
}

void glesDisplay::Flush()
{
    if (g_pendingDisplay == this)
        g_pendingDisplay = nullptr;
    if (batch_.quads == 0) {
        if (atlas_)
            atlas_->Settle();
        return;
    }
    // The batch is drawn under the box its uncut quads were queued with, or
    // under none when the present one would cut quads already cut to an
    // earlier clip; the clip's own box is back in GL afterwards.
    bool restoreScissor = false;
    if (batch_.scissored) {
        ScissorTo(batch_.box);
        restoreScissor = !scissorOn_ || !std::equal(scissor_, scissor_ + 4, batch_.box);
    } else if (!BatchInsideScissor()) {
        ScissorTo(nullptr);
        restoreScissor = true;
    }
    const QuadState& s = batch_.state;
    ApplyBlendState(s);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    if (s.texture != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, s.texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (s.linear)
            SetFilter(GL_LINEAR);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, batch_.st.data());
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, batch_.xy.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, batch_.rgba.data());
    FrameDigest::CountDrawCall();
    // The indices are ours, not those of a buffer a 3-D scene left bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch_.quads * 6), GL_UNSIGNED_SHORT, QuadIndices());
    ++quadDrawCalls_;
    if (s.texture != 0 && s.linear)
        SetFilter(GL_NEAREST);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    // GL is left as drawing at once would have left it: the blending of the
    // last operation and our colour (undefined after a colour array).
    ApplyBlendState();
    if (restoreScissor)
        ApplyScissor();
    float c[4];
    ComponentsOf(GetColor(), c);
    glColor4f(c[0], c[1], c[2], c[3]);
    batch_.quads = 0;
    batch_.xy.clear();
    batch_.st.clear();
    batch_.rgba.clear();
    // Nothing queued reads the atlas's freed places any more.
    if (atlas_)
        atlas_->Settle();
}

void glesDisplay::ClearGlErrors()
{
    // Each call clears one recorded flag; bounded in case a lost context keeps answering.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool glesDisplay::NonPowerOfTwo()
{
    return g_nonPowerOfTwo.load();
}

void glesDisplay::SetNonPowerOfTwo(bool supported)
{
    g_nonPowerOfTwo.store(supported);
}

int glesDisplay::MaxTextureSize()
{
    return g_maxTextureSize.load();
}

void glesDisplay::SetMaxTextureSize(int size)
{
    g_maxTextureSize.store(size);
}

bool glesDisplay::Init(void* window, int width, int height)
{
    Shutdown();
    SetWindow(window);

    // A 3 x 5 level that the driver takes without complaint means any size
    // works; the extension string must agree, since some drivers accept the
    // call and then sample such textures as black.
    GLuint probe = 0;
    glGenTextures(1, &probe);
    if (probe != 0) {
        glBindTexture(GL_TEXTURE_2D, probe);
        glesTexture::SetDefaultParameters();
        ClearGlErrors();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 5, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const bool accepted = glGetError() == GL_NO_ERROR;
        const bool advertised = HasExtension("GL_OES_texture_npot") ||
                                HasExtension("GL_ARB_texture_non_power_of_two") ||
                                HasExtension("GL_IMG_texture_npot") ||
                                HasExtension("GL_APPLE_texture_2D_limited_npot");
        SetNonPowerOfTwo(accepted && advertised);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &probe);
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    SetMaxTextureSize(maxSize);

    InitFonts(128, 128, 200);
    SetSize(width, height);
    Resize(nullptr);
    SetClipRect(nullptr);
    return true;
}

void glesDisplay::Shutdown()
{
    ReleaseFonts();
    // The context may go next: the pages go with the texts in them.
    if (atlas_)
        atlas_->Release();
}

void glesDisplay::SetTextAtlasLimits(int pageSide, int maxPages, int firstRows)
{
    Flush();
    atlasSide_ = pageSide;
    atlasMaxPages_ = maxPages;
    atlasFirstRows_ = firstRows;
    // Texts placed before keep the old atlas alive until they leave the cache.
    atlas_.reset();
}

void glesDisplay::GrowTextAtlasWhole()
{
    if (atlas_)
        atlas_->GrowWhole();
}

std::unique_ptr<ShapeTexture> glesDisplay::CreateTextTexture()
{
    auto texture = std::make_unique<glesTexture>(this);
    if (!atlas_) {
        int side = atlasSide_ > 0 ? atlasSide_ : kAtlasPageSide;
        if (MaxTextureSize() > 0)
            side = std::min(side, MaxTextureSize());
        const int first = atlasFirstRows_ > 0 ? atlasFirstRows_ : kAtlasFirstPageRows;
        atlas_ = std::make_shared<glesTextAtlas>(side, atlasMaxPages_ >= 0 ? atlasMaxPages_ : kAtlasMaxPages,
                                                 std::min(first, side));
    }
    if (atlas_->GetMaxPages() > 0)
        texture->PackInto(atlas_);
    return texture;
}

void glesDisplay::Idle() {}

void glesDisplay::ApplyViewport()
{
    int surfaceW = 0, surfaceH = 0;
    GetSize(surfaceW, surfaceH);
    const ShapeRect& vp = GetViewport();
    placedViewport_ = vp;
    placedSurfaceHeight_ = surfaceH;
    // GL counts rows from the bottom.
    glViewport(vp.left, surfaceH - vp.bottom, vp.Width(), vp.Height());
    if (vp.Width() <= 0 || vp.Height() <= 0)
        return;
    // Viewport pixels, origin top-left, y down, depth 0.
    GLfloat m[16] = {};
    m[0] = 2.0f / static_cast<float>(vp.Width());
    m[5] = -2.0f / static_cast<float>(vp.Height());
    m[12] = -1.0f;
    m[13] = 1.0f;
    m[15] = 1.0f;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m);
}

void glesDisplay::Resize(const ShapeRect* rect)
{
    int surfaceW = 0, surfaceH = 0;
    GetSize(surfaceW, surfaceH);
    const ShapeRect next = rect ? *rect : ShapeRect(0, 0, surfaceW, surfaceH);
    // Queued quads lie in viewport pixels: under the viewport they were
    // queued with, on a surface of the same height, they land where they
    // did, so the queue runs on. A screen's background, drawn across the
    // window before its own viewport is put back, then goes out with the
    // texts after it instead of in a draw of its own.
    if (!(next == placedViewport_ && surfaceH == placedSurfaceHeight_))
        Flush();
    ShapeDisplay::Resize(rect);
    NoteDrawArea();
    ApplyViewport();
}

void glesDisplay::Clear(uint32_t color)
{
    FrameDigest::Mix(0xC1EA500000000000ull | color);
    FrameDigest::PlaceArea();
    if (FrameDigest::DryRun())
        return;
    Flush();
    float c[4];
    ComponentsOf(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

int glesDisplay::Begin2D()
{
    Flush();
    BeginTextFrame();
    NoteDrawArea();
    if (FrameDigest::DryRun()) {
        state_.additive = false;
        return 0;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);

    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (units <= 0)
        units = 8;
    for (GLint i = 0; i < units; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glActiveTexture(GL_TEXTURE0);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    state_.additive = false;

    ApplyViewport();
    return static_cast<int>(glGetError());
}

int glesDisplay::End2D()
{
    Flush();
    if (FrameDigest::DryRun())
        return 0;
    // The 3-D renderer sharing the context expects these back on.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    return static_cast<int>(glGetError());
}

bool glesDisplay::SetClipRect(const ShapeRect* rect)
{
    // No flush: queued quads were cut to the clip they were queued under, or
    // carry its box (see Flush).
    ShapeDisplay::SetClipRect(rect);
    scissorOn_ = rect != nullptr;
    if (scissorOn_) {
        int surfaceW = 0, surfaceH = 0;
        GetSize(surfaceW, surfaceH);
        const ShapeRect& vp = GetViewport();
        const ShapeRect& clip = GetClipRect();
        scissor_[0] = vp.left + clip.left;
        scissor_[1] = surfaceH - vp.top - clip.bottom;
        scissor_[2] = clip.Width();
        scissor_[3] = clip.Height();
    }
    NoteDrawArea();
    if (FrameDigest::DryRun())
        return true;
    ApplyScissor();
    return true;
}

void glesDisplay::SetDrawLimit(const ShapeRect* rect)
{
    // Quads queued so far were kept to the old limit.
    if (!FrameDigest::DryRun())
        Flush();
    limitOn_ = rect != nullptr;
    if (rect) {
        int surfaceW = 0, surfaceH = 0;
        GetSize(surfaceW, surfaceH);
        const int left = std::max(rect->left, 0), top = std::max(rect->top, 0);
        const int right = std::max(left, std::min(rect->right, surfaceW));
        const int bottom = std::max(top, std::min(rect->bottom, surfaceH));
        limit_ = ShapeRect(left, top, right, bottom);
        limitBox_[0] = left;
        limitBox_[1] = surfaceH - bottom;
        limitBox_[2] = right - left;
        limitBox_[3] = bottom - top;
    }
    if (!FrameDigest::DryRun())
        ApplyScissor();
}

bool glesDisplay::OutsideLimit(float left, float top, float right, float bottom) const
{
    const ShapeRect& vp = GetViewport();
    // A pixel on the edge may still be touched: one more each side.
    return right + static_cast<float>(vp.left) < static_cast<float>(limit_.left) - 1.0f ||
           left + static_cast<float>(vp.left) > static_cast<float>(limit_.right) + 1.0f ||
           bottom + static_cast<float>(vp.top) < static_cast<float>(limit_.top) - 1.0f ||
           top + static_cast<float>(vp.top) > static_cast<float>(limit_.bottom) + 1.0f;
}

void glesDisplay::ScissorTo(const int* box) const
{
    if (!limitOn_) {
        if (!box) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2], box[3]);
        return;
    }
    // GL's origin: x, y of the lower-left corner, width, height.
    int x0 = limitBox_[0], y0 = limitBox_[1];
    int x1 = limitBox_[0] + limitBox_[2], y1 = limitBox_[1] + limitBox_[3];
    if (box) {
        x0 = std::max(x0, box[0]);
        y0 = std::max(y0, box[1]);
        x1 = std::min(x1, box[0] + box[2]);
        y1 = std::min(y1, box[1] + box[3]);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}

void glesDisplay::NoteDrawArea() const
{
    int surfaceW = 0, surfaceH = 0;
    GetSize(surfaceW, surfaceH);
    const ShapeRect& vp = GetViewport();
    FrameDigest::SetDrawArea(vp.left, vp.top, scissorOn_, scissor_[0], surfaceH - (scissor_[1] + scissor_[3]),
                             scissor_[0] + scissor_[2], surfaceH - scissor_[1]);
}

void glesDisplay::SetColor(uint32_t color)
{
    ShapeDisplay::SetColor(color);
    // GL's colour once the queue is out, for whatever GL draws next.
    FrameDigest::SetSticky(0, color);
    if (FrameDigest::DryRun()) {
        state_.blend = (color >> 24) < 0xFF;
        return;
    }
    // Queued quads carry their own colour; GL's current one serves the
    // primitives drawn at once.
    if (batch_.quads == 0) {
        float c[4];
        ComponentsOf(color, c);
        glColor4f(c[0], c[1], c[2], c[3]);
    }
    state_.blend = (color >> 24) < 0xFF;
    if (batch_.quads == 0)
        ApplyBlendState();
}

void glesDisplay::DrawUntextured(float* xy, int n, unsigned mode)
{
    if (FrameDigest::DryRun()) {
        TransformPoints(xy, n);
        FrameDigest::Mix(0xD7A3000000000000ull | mode);
        FrameDigest::Mix(GetColor());
        FrameDigest::MixFloats(xy, static_cast<size_t>(n) * 2);
        FrameDigest::PlacePoints(xy, n, 0, FrameDigest::LineWidth() + 1.0f);
        return;
    }
    Flush();
    ApplyBlendState();
    float c[4];
    ComponentsOf(GetColor(), c);
    glColor4f(c[0], c[1], c[2], c[3]);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    TransformPoints(xy, n);
    FrameDigest::Mix(0xD7A3000000000000ull | mode);
    FrameDigest::Mix(GetColor());
    FrameDigest::MixFloats(xy, static_cast<size_t>(n) * 2);
    FrameDigest::PlacePoints(xy, n, 0, FrameDigest::LineWidth() + 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    FrameDigest::CountDrawCall();
    glDrawArrays(mode, 0, n);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void glesDisplay::DrawLine(int x0, int y0, int x1, int y1)
{
    // An untransformed line along a row or a column joins the queued fills
    // as one-pixel-wide quads instead of costing a draw call of its own
    // (bevels draw eight every paint). Drawn as a loop, such a line covers
    // both ends once and, going there and back, the pixels between twice:
    // a translucent one blends them twice, and so do the quads.
    float sx = 1.0f, sy = 1.0f, degrees = 0.0f, cx = 0.0f, cy = 0.0f;
    GetScale(sx, sy);
    GetRotation(degrees, cx, cy);
    const bool straight = (x0 == x1) != (y0 == y1);
    if (straight && sx == 1.0f && sy == 1.0f && degrees == 0.0f) {
        const bool across = y0 == y1;
        const int from = across ? std::min(x0, x1) : std::min(y0, y1);
        const int to = across ? std::max(x0, x1) : std::max(y0, y1);
        const int at = across ? y0 : x0;
        QuadState state = state_;
        state.texture = 0;
        state.linear = false;
        auto queue = [&](int first, int last) {
            const float a0 = static_cast<float>(first), a1 = static_cast<float>(last) + 1.0f;
            const float b0 = static_cast<float>(at), b1 = b0 + 1.0f;
            const float left = across ? a0 : b0, right = across ? a1 : b1;
            const float top = across ? b0 : a0, bottom = across ? b1 : a1;
            const float xy[8] = {left, top, left, bottom, right, top, right, bottom};
            QueueQuad(state, xy, nullptr);
        };
        queue(from, to);
        if (state.blend && to - from >= 2)
            queue(from + 1, to - 1);
        return;
    }
    // Through pixel centres.
    float xy[4] = {x0 + 0.5f, y0 + 0.5f, x1 + 0.5f, y1 + 0.5f};
    DrawUntextured(xy, 2, GL_LINE_LOOP);
}

void glesDisplay::Polygon(const Point* points, int n)
{
    if (!points || n <= 0 || n > kMaxPolygonPoints)
        return;
    std::vector<float> xy(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        xy[2 * i] = points[i].x + 0.5f;
        xy[2 * i + 1] = points[i].y + 0.5f;
    }
    DrawUntextured(xy.data(), n, GL_LINE_LOOP);
}

void glesDisplay::FillPolygon(const Point* points, int n)
{
    if (!points || n <= 0 || n > kMaxPolygonPoints)
        return;
    if (n == 3 || n == 4) {
        // A fan of three or four points is one or two triangles: queued as
        // a quad whose strip makes the same triangles, (p1, p0, p2) and
        // (p2, p0, p3), it joins the fills and texts around it instead of
        // costing a draw call of its own (a check box's tick draws three
        // every paint). Three points repeat the last: the second triangle
        // has no area.
        const Point& last = points[n - 1];
        float xy[8] = {static_cast<float>(points[1].x), static_cast<float>(points[1].y),
                       static_cast<float>(points[0].x), static_cast<float>(points[0].y),
                       static_cast<float>(points[2].x), static_cast<float>(points[2].y),
                       static_cast<float>(last.x),      static_cast<float>(last.y)};
        TransformPoints(xy, 4);
        QuadState state = state_;
        state.texture = 0;
        state.linear = false;
        QueueQuad(state, xy, nullptr);
        return;
    }
    std::vector<float> xy(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        xy[2 * i] = static_cast<float>(points[i].x);
        xy[2 * i + 1] = static_cast<float>(points[i].y);
    }
    DrawUntextured(xy.data(), n, GL_TRIANGLE_FAN);
}

void glesDisplay::FillRect(int x, int y, int w, int h)
{
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = static_cast<float>(x) + static_cast<float>(w);
    const float y1 = static_cast<float>(y) + static_cast<float>(h);
    float xy[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
    TransformPoints(xy, 4);
    QuadState state = state_;
    state.texture = 0;
    state.linear = false;
    QueueQuad(state, xy, nullptr);
    NoteFilledRect(x, y, w, h);
}

std::unique_ptr<ShapeTexture> glesDisplay::CreateTexture()
{
    return std::make_unique<glesTexture>(this);
}

bool glesDisplay::DrawTexture(ShapeTexture* texture, const ShapeRect* src, const ShapeRect* dst)
{
    glesTexture* t = AsGles(texture);
    if (!t)
        return false;
    return DrawTexturedQuad(t, src, dst);
}

bool glesDisplay::DrawTextureAt(ShapeTexture* texture, int x, int y)
{
    glesTexture* t = AsGles(texture);
    if (!t)
        return false;
    const ShapeRect dst(x, y, x + t->GetWidth(), y + t->GetHeight());
    return DrawTexturedQuad(t, nullptr, &dst);
}

bool glesDisplay::DrawTexturedQuad(glesTexture* t, const ShapeRect* src, const ShapeRect* dstOrNull)
{
    switch (t->GetBlendMode()) {
    case ShapeTexture::BlendAlpha:
        state_.blend = true;
        state_.additive = false;
        break;
    case ShapeTexture::BlendAdditive:
        state_.blend = true;
        state_.additive = true;
        break;
    default:
        state_.blend = false;
        break;
    }
    state_.alphaTest = t->GetColorKey() != -1;

    Quad quad;
    MakeQuad(*this, t, src, dstOrNull, quad);
    float degrees = 0, cx = 0, cy = 0;
    GetRotation(degrees, cx, cy);
    QuadState state = state_;
    state.texture = t->GetName();
    state.linear = IsScaled(t, src, quad.dst) || degrees != 0.0f;
    FrameDigest::Mix(t->GetContentSerial());
    QueueQuad(state, quad.xy, quad.st);
    return true;
}

bool glesDisplay::DrawTexture2(ShapeTexture* texture, const ShapeRect* src, ShapeTexture* mask,
                               const ShapeRect* maskSrc, float maskAngle, const ShapeRect* dstOrNull)
{
    glesTexture* t = AsGles(texture);
    if (!t)
        return false;
    glesTexture* m = AsGles(mask);
    if (!m)
        return DrawTexturedQuad(t, src, dstOrNull);

    {
        Quad quad;
        MakeQuad(*this, t, src, dstOrNull, quad);
        float ms0, mt0, ms1, mt1;
        TexCoordsOf(m, maskSrc, ms0, mt0, ms1, mt1);
        const float mask[5] = {ms0, mt0, ms1, mt1, maskAngle};
        FrameDigest::Mix(0x3A5C000000000000ull | t->GetName());
        FrameDigest::Mix(m->GetName());
        FrameDigest::Mix(GetColor());
        FrameDigest::MixFloats(quad.xy, 8);
        FrameDigest::MixFloats(quad.st, 8);
        FrameDigest::MixFloats(mask, 5);
        FrameDigest::Mix(t->GetContentSerial());
        FrameDigest::Mix(m->GetContentSerial());
        FrameDigest::PlacePoints(quad.xy, 4, 0, 1.0f);
        if (FrameDigest::DryRun())
            return true;
    }
    Flush();
    state_.blend = true;
    state_.additive = false;
    ApplyBlendState();
    float c[4];
    ComponentsOf(GetColor(), c);
    glColor4f(c[0], c[1], c[2], c[3]);
    Quad quad;
    MakeQuad(*this, t, src, dstOrNull, quad);
    BindQuad(t, quad);

    // Unit 1 keeps the colour of unit 0 and multiplies its alpha by the mask's.
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m->GetName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);

    float ms0, mt0, ms1, mt1;
    TexCoordsOf(m, maskSrc, ms0, mt0, ms1, mt1);
    float mst[8] = {ms0, mt0, ms0, mt1, ms1, mt0, ms1, mt1};
    if (maskAngle != 0.0f) {
        const float a = maskAngle * 3.1415927f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        const float cx = (ms0 + ms1) * 0.5f, cy = (mt0 + mt1) * 0.5f;
        for (int i = 0; i < 4; ++i) {
            const float dx = mst[2 * i] - cx, dy = mst[2 * i + 1] - cy;
            mst[2 * i] = dx * c + dy * s + cx;
            mst[2 * i + 1] = dy * c - dx * s + cy;
        }
    }
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, mst);

    float degrees = 0, rcx = 0, rcy = 0;
    GetRotation(degrees, rcx, rcy);
    const bool scaled = IsScaled(m, maskSrc, quad.dst);
    glActiveTexture(GL_TEXTURE0);
    SetFilter(scaled || degrees != 0.0f ? GL_LINEAR : GL_NEAREST);
    FrameDigest::CountDrawCall();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SetFilter(GL_NEAREST);

    glActiveTexture(GL_TEXTURE1);
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    return true;
}

bool glesDisplay::DrawArrays(ShapeTexture* texture, const float* vertices, int vertexStride, const float* texCoords,
                             int texCoordStride, int count, int mode)
{
    // Null coordinates would be read by the driver as client memory.
    if (!vertices || !texCoords || texCoordStride == 0 || count < 0)
        return false;
    FrameDigest::Mix(0xA77A000000000000ull | static_cast<uint32_t>(mode));
    FrameDigest::Mix(GetColor());
    if (glesTexture* digestTexture = AsGles(texture)) {
        MixState(digestTexture->GetName(), true, digestTexture->GetBlendMode() == ShapeTexture::BlendAdditive, false,
                 true);
        FrameDigest::Mix(digestTexture->GetContentSerial());
    }
    MixStrided(vertices, vertexStride, 2 * sizeof(float), count);
    MixStrided(texCoords, texCoordStride, 2 * sizeof(float), count);
    FrameDigest::PlacePoints(vertices, count, static_cast<size_t>(std::max(vertexStride, 0)),
                             FrameDigest::LineWidth() + 1.0f);
    if (FrameDigest::DryRun())
        return true;
    Flush();
    ApplyBlendState();
    float c[4];
    ComponentsOf(GetColor(), c);
    glColor4f(c[0], c[1], c[2], c[3]);
    glEnable(GL_BLEND);
    if (texture && texture->GetBlendMode() == ShapeTexture::BlendAdditive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glesTexture* t = AsGles(texture);
    if (t) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, t->GetName());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        SetFilter(GL_LINEAR);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, texCoordStride, texCoords);
    glVertexPointer(2, GL_FLOAT, vertexStride, vertices);
    FrameDigest::CountDrawCall();
    glDrawArrays(static_cast<GLenum>(mode), 0, count);
    if (t)
        SetFilter(GL_NEAREST);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    state_.blend = false;
    state_.additive = false;
    return true;
}

bool glesDisplay::DrawColorArrays(const float* vertices, int vertexStride, const uint8_t* colors, int colorStride,
                                  int count, int mode)
{
    if (!vertices || !colors || colorStride == 0 || count < 0)
        return false;
    FrameDigest::Mix(0xC0A7000000000000ull | static_cast<uint32_t>(mode));
    MixStrided(vertices, vertexStride, 2 * sizeof(float), count);
    MixStrided(colors, colorStride, 4, count);
    FrameDigest::PlacePoints(vertices, count, static_cast<size_t>(std::max(vertexStride, 0)),
                             FrameDigest::LineWidth() + 1.0f);
    if (FrameDigest::DryRun())
        return true;
    if (mode == GL_TRIANGLES)
        NoteColoredQuads(vertices, vertexStride, colors, colorStride, count);
    Flush();
    ApplyBlendState();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, vertexStride, vertices);
    glColorPointer(4, GL_UNSIGNED_BYTE, colorStride, colors);
    FrameDigest::CountDrawCall();
    glDrawArrays(static_cast<GLenum>(mode), 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_BLEND);
    state_.blend = false;
    state_.additive = false;
    // The current colour is undefined after a colour array: restore ours.
    float c[4];
    ComponentsOf(GetColor(), c);
    glColor4f(c[0], c[1], c[2], c[3]);
    return true;
}
