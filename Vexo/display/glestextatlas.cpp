#include "Vexo/display/glestextatlas.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>

#include "Vexo/display/framedigest.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/glestexture.h"

namespace {

// The white block fills sample, in each page's first rows and columns: wide
// enough that linear filtering at its centre reads white only.
constexpr int kWhiteSide = 4;
// Shelves are made in steps of this many rows, so that texts of nearly the
// same height share them.
constexpr int kShelfStep = 4;

int RoundUp(int v, int step)
{
    return (v + step - 1) / step * step;
}

}  // namespace

glesTextAtlas::glesTextAtlas(int pageSide, int maxPages, int firstRows)
    : side_(std::max(pageSide, 2 * kWhiteSide)), maxPages_(std::max(maxPages, 0))
{
    firstRows_ = firstRows > 0 ? std::min(std::max(firstRows, 2 * kWhiteSide), side_) : side_;
    rows_ = firstRows_;
}

glesTextAtlas::~glesTextAtlas()
{
    Release();
}

uint32_t glesTextAtlas::PageName(int page) const
{
    if (page < 0 || static_cast<size_t>(page) >= pages_.size())
        return 0;
    return pages_[static_cast<size_t>(page)].name;
}

bool glesTextAtlas::IsPage(uint32_t name) const
{
    if (name == 0)
        return false;
    return std::any_of(pages_.begin(), pages_.end(), [name](const Page& p) { return p.name == name; });
}

size_t glesTextAtlas::GetPictureCount() const
{
    size_t n = 0;
    for (const Page& page : pages_)
        n += static_cast<size_t>(page.pictures);
    return n;
}

float glesTextAtlas::WhiteS() const
{
    return static_cast<float>(kWhiteSide / 2) / static_cast<float>(side_);
}

float glesTextAtlas::WhiteT() const
{
    return static_cast<float>(kWhiteSide / 2) / static_cast<float>(rows_);
}

bool glesTextAtlas::MakePage()
{
    FrameDigest::TouchContent();
    glesDisplay::ClearGlErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glesTexture::SetDefaultParameters();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The page is made without pixels: the first one is made on the way to
    // the first frame, and handing the driver a whole page of zeros costs it
    // a copy of every byte (and us the memory). The driver need not clear it,
    // so each shelf's rows are cleared as the shelf opens (Reserve): every
    // texel a picture's border or filter can reach is defined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side_, rows_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const std::vector<uint8_t> white(static_cast<size_t>(kWhiteSide) * kWhiteSide * 4, 0xFF);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteSide, kWhiteSide, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    Page page;
    page.name = name;
    page.top = kWhiteSide;
    pages_.push_back(std::move(page));
    if (rows_ < side_) {
        shadow_.assign(static_cast<size_t>(side_) * static_cast<size_t>(rows_) * 4, 0);
        for (int row = 0; row < kWhiteSide; ++row)
            std::fill_n(shadow_.begin() + static_cast<std::ptrdiff_t>(row) * side_ * 4, kWhiteSide * 4, 0xFF);
    }
    return true;
}

bool glesTextAtlas::GrowWhole()
{
    if (pages_.size() != 1 || rows_ >= side_)
        return true;
    if (wholeRefused_)
        return false;
    wholeRefused_ = !Grow(side_);
    return !wholeRefused_;
}

bool glesTextAtlas::Grow(int wanted)
{
    if (pages_.size() != 1 || rows_ >= side_ || shadow_.empty())
        return false;
    const int rows = std::min(std::max(wanted, rows_ + 1), side_);
    Page& page = pages_.front();
    // Quads queued from the page hold coordinates in fractions of the old
    // height. No texel changes, so nothing drawn needs drawing again.
    glesDisplay::FlushPendingTexture(page.name);
    glesDisplay::ClearGlErrors();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, page.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // As a new page: no pixels handed over. The rows the shelves hold come
    // back from the copy; the rows below are cleared as shelves open there.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side_, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        // The old picture may be gone with the refused storage: put it back.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side_, rows_, 0, GL_RGBA, GL_UNSIGNED_BYTE, shadow_.data());
        glesDisplay::ClearGlErrors();
        return false;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side_, page.top, GL_RGBA, GL_UNSIGNED_BYTE, shadow_.data());
    if (glGetError() != GL_NO_ERROR) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side_, rows_, 0, GL_RGBA, GL_UNSIGNED_BYTE, shadow_.data());
        glesDisplay::ClearGlErrors();
        return false;
    }
    rows_ = rows;
    if (rows_ < side_)
        shadow_.resize(static_cast<size_t>(side_) * static_cast<size_t>(rows_) * 4, 0);
    else
        std::vector<uint8_t>().swap(shadow_);
    return true;
}

void glesTextAtlas::CopyToShadow(const uint8_t* rgba, int x, int y, int w, int h)
{
    if (shadow_.empty())
        return;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int r = 0; r < h; ++r)
        std::memcpy(shadow_.data() + (static_cast<size_t>(y + r) * static_cast<size_t>(side_) + static_cast<size_t>(x)) * 4,
                    rgba + static_cast<size_t>(r) * rowBytes, rowBytes);
}

void glesTextAtlas::ClearRows(const Page& page, int y, int rows)
{
    const size_t bytes = static_cast<size_t>(side_) * static_cast<size_t>(rows) * 4;
    if (zeros_.size() < bytes)
        zeros_.assign(bytes, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, page.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, side_, rows, GL_RGBA, GL_UNSIGNED_BYTE, zeros_.data());
    if (!shadow_.empty())
        std::memset(shadow_.data() + static_cast<size_t>(y) * static_cast<size_t>(side_) * 4, 0, bytes);
}

bool glesTextAtlas::Reserve(Page& page, int w, int h, int& x, int& y)
{
    // The lowest shelf that takes the height without wasting much of it.
    Shelf* best = nullptr;
    size_t bestSpan = 0;
    bool bestTail = false;
    for (Shelf& shelf : page.shelves) {
        if (shelf.h < h || shelf.h - h > std::max(kShelfStep, h / 2))
            continue;
        if (best && shelf.h >= best->h)
            continue;
        for (size_t i = 0; i < shelf.free.size(); ++i) {
            if (shelf.free[i].w >= w) {
                best = &shelf;
                bestSpan = i;
                bestTail = false;
                break;
            }
        }
        if (best != &shelf && side_ - shelf.end >= w) {
            best = &shelf;
            bestTail = true;
        }
    }
    if (best) {
        y = best->y;
        if (bestTail) {
            x = best->end;
            best->end += w;
            return true;
        }
        Span& span = best->free[bestSpan];
        x = span.x;
        span.x += w;
        span.w -= w;
        if (span.w == 0)
            best->free.erase(best->free.begin() + static_cast<std::ptrdiff_t>(bestSpan));
        return true;
    }
    const int rows = std::min(RoundUp(h, kShelfStep), rows_ - page.top);
    if (rows < h)
        return false;
    ClearRows(page, page.top, rows);
    Shelf shelf;
    shelf.y = page.top;
    shelf.h = rows;
    shelf.end = w;
    page.top += rows;
    page.shelves.push_back(shelf);
    x = 0;
    y = shelf.y;
    return true;
}

void glesTextAtlas::GiveBack(Shelf& shelf, int x, int w)
{
    Span span{x, w};
    auto at = std::lower_bound(shelf.free.begin(), shelf.free.end(), span,
                               [](const Span& a, const Span& b) { return a.x < b.x; });
    at = shelf.free.insert(at, span);
    // Join with the neighbours on either side.
    if (at + 1 != shelf.free.end() && at->x + at->w == (at + 1)->x) {
        at->w += (at + 1)->w;
        shelf.free.erase(at + 1);
    }
    if (at != shelf.free.begin() && (at - 1)->x + (at - 1)->w == at->x) {
        (at - 1)->w += at->w;
        at = shelf.free.erase(at) - 1;
    }
    // A span reaching the shelf's used end gives those columns back to it.
    if (at->x + at->w == shelf.end) {
        shelf.end = at->x;
        shelf.free.erase(at);
    }
}

bool glesTextAtlas::Place(const uint8_t* rgba, int w, int h, Slot& slot)
{
    if (!rgba || w <= 0 || h <= 0)
        return false;
    const int pw = w + 2, ph = h + 2;
    if (pw > side_ || ph > side_ - kWhiteSide)
        return false;
    FrameDigest::TouchContent();
    int page = -1, x = 0, y = 0;
    for (size_t i = 0; i < pages_.size() && page < 0; ++i)
        if (Reserve(pages_[i], pw, ph, x, y))
            page = static_cast<int>(i);
    // The first page grows square before a second one is made.
    while (page < 0 && pages_.size() == 1 && rows_ < side_) {
        if (!Grow(rows_ * 2))
            return false;
        if (Reserve(pages_.front(), pw, ph, x, y))
            page = 0;
    }
    if (page < 0) {
        if (static_cast<int>(pages_.size()) >= maxPages_)
            return false;
        if (pages_.empty()) {
            // The first page starts short, but tall enough for its first picture.
            rows_ = firstRows_;
            while (rows_ < side_ && ph > rows_ - kWhiteSide)
                rows_ = std::min(rows_ * 2, side_);
        }
        if (!MakePage())
            return false;
        if (!Reserve(pages_.back(), pw, ph, x, y))
            return false;
        page = static_cast<int>(pages_.size()) - 1;
    }
    // The picture inside a border that repeats its edge texels.
    const size_t rowBytes = static_cast<size_t>(pw) * 4;
    scratch_.resize(rowBytes * static_cast<size_t>(ph));
    for (int r = 0; r < ph; ++r) {
        const int from = std::min(std::max(r - 1, 0), h - 1);
        const uint8_t* src = rgba + static_cast<size_t>(from) * static_cast<size_t>(w) * 4;
        uint8_t* dst = scratch_.data() + static_cast<size_t>(r) * rowBytes;
        std::memcpy(dst, src, 4);
        std::memcpy(dst + 4, src, static_cast<size_t>(w) * 4);
        std::memcpy(dst + 4 + static_cast<size_t>(w) * 4, src + static_cast<size_t>(w - 1) * 4, 4);
    }
    Page& target = pages_[static_cast<size_t>(page)];
    glesDisplay::ClearGlErrors();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
    ++target.pictures;
    slot.page = page;
    slot.x = x + 1;
    slot.y = y + 1;
    slot.w = w;
    slot.h = h;
    slot.generation = generation_;
    if (glGetError() != GL_NO_ERROR) {
        // Nobody drew from the room yet: it may be reused at once.
        Reclaim(slot);
        slot = Slot();
        return false;
    }
    if (page == 0)
        CopyToShadow(scratch_.data(), x, y, pw, ph);
    return true;
}

void glesTextAtlas::Free(const Slot& slot)
{
    if (!IsCurrent(slot) || static_cast<size_t>(slot.page) >= pages_.size())
        return;
    unsettled_.push_back(slot);
}

void glesTextAtlas::ResetPage(Page& page)
{
    page.shelves.clear();
    page.top = kWhiteSide;
    page.pictures = 0;
}

void glesTextAtlas::Reclaim(const Slot& slot)
{
    if (!IsCurrent(slot) || static_cast<size_t>(slot.page) >= pages_.size())
        return;
    Page& page = pages_[static_cast<size_t>(slot.page)];
    auto shelf = std::find_if(page.shelves.begin(), page.shelves.end(),
                              [&slot](const Shelf& s) { return s.y == slot.y - 1; });
    if (shelf == page.shelves.end())
        return;
    GiveBack(*shelf, slot.x - 1, slot.w + 2);
    if (--page.pictures <= 0) {
        ResetPage(page);
        return;
    }
    // Empty shelves at the top give their rows back for any height.
    while (!page.shelves.empty() && page.shelves.back().end == 0) {
        page.top = page.shelves.back().y;
        page.shelves.pop_back();
    }
}

void glesTextAtlas::Settle()
{
    for (const Slot& slot : unsettled_)
        Reclaim(slot);
    unsettled_.clear();
}

size_t glesTextAtlas::ReleaseEmptyPages()
{
    Settle();
    size_t released = 0;
    while (pages_.size() > 1 && pages_.back().pictures <= 0) {
        // Quads queued from the page are drawn before it goes.
        glesDisplay::FlushPendingTexture(pages_.back().name);
        GLuint name = pages_.back().name;
        glDeleteTextures(1, &name);
        pages_.pop_back();
        ++released;
    }
    return released;
}

void glesTextAtlas::Release()
{
    unsettled_.clear();
    ++generation_;
    for (Page& page : pages_) {
        // Quads queued from the page are drawn before it goes.
        glesDisplay::FlushPendingTexture(page.name);
        GLuint name = page.name;
        glDeleteTextures(1, &name);
    }
    pages_.clear();
    // The next first page starts short again.
    rows_ = firstRows_;
    wholeRefused_ = false;
    std::vector<uint8_t>().swap(shadow_);
}
