#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Shared GL textures ("pages") that hold many small pictures, so that runs of
// texts drawn one after another use one texture and go out in one draw call.
// Each page also keeps a white block in its corner: fills sample it and join
// the same runs.
//
// Pictures are packed on shelves (rows of one height). Each is stored with a
// one-texel border repeating its edge texels, so that filtering near an edge
// reads what clamp-to-edge would read from a texture of its own, never a
// neighbour. A picture larger than a page, or one that finds no room once
// the page limit is reached, is refused: its owner keeps a texture of its own.
//
// The first page may start with fewer rows than the full side and grow
// (doubling its rows) as shelves need them, so that a first screen of a few
// texts does not pay for a whole page: while it is short the atlas keeps a
// copy of its texels to carry them over into the grown texture, whose name
// stays the same. A second page is made only once the first is square, so
// all pages always share one size (GetPageWidth, GetPageHeight).
//
// A freed place is not reused until Settle: quads queued but not yet drawn
// may still read it. The display settles its atlas each time its queue goes
// out. Main (GL) thread only.
class glesTextAtlas {
public:
    // Where a picture lies: its page and its texels inside the border, GL's
    // row order (y counts from the first uploaded row).
    struct Slot {
        int page = -1;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        uint64_t generation = 0;
    };

    // pageSide: a page's width and full height; maxPages: how many pages may
    // be made (0 refuses every picture); firstRows: the first page's height
    // when it is made (0, or not below pageSide: the full side at once).
    glesTextAtlas(int pageSide, int maxPages, int firstRows = 0);
    ~glesTextAtlas();
    glesTextAtlas(const glesTextAtlas&) = delete;
    glesTextAtlas& operator=(const glesTextAtlas&) = delete;

    // Copies RGBA rows (first row the picture's bottom) into a page, making
    // the page or growing the first one when needed, and uploads only the new
    // rectangle. False when the picture has no room; nothing is changed then
    // (but for a growth, which keeps every picture where it was). A growth
    // draws the quads queued from the page first: their coordinates are
    // fractions of the old height.
    bool Place(const uint8_t* rgba, int w, int h, Slot& slot);
    // Gives the place back (reusable after the next Settle). A slot of pages
    // released since it was placed is ignored.
    void Free(const Slot& slot);
    // Makes the places freed so far reusable; a page left empty starts over.
    void Settle();
    // Settles, then deletes the empty pages at the end of the list (all but
    // the first page), whose textures a screen once full of texts left
    // behind; the pages before them keep their numbers. Answers how many went.
    size_t ReleaseEmptyPages();
    bool HasUnsettled() const { return !unsettled_.empty(); }
    // Grows a short first page to its full height at once (a moment when
    // nothing is drawn suits it better than the middle of a frame). False
    // when the driver refuses, and from then on without asking it again
    // until the pages are released; true when there is nothing to grow.
    bool GrowWhole();
    // Deletes every page (the display is shutting down or its context goes
    // away): slots placed before are stale from now on.
    void Release();
    bool IsCurrent(const Slot& slot) const { return slot.generation == generation_ && slot.page >= 0; }

    uint32_t PageName(int page) const;
    bool IsPage(uint32_t name) const;
    // The size every page has now: the first page's height grows to the
    // width.
    int GetPageWidth() const { return side_; }
    int GetPageHeight() const { return rows_; }
    int GetMaxPages() const { return maxPages_; }
    size_t GetPageCount() const { return pages_.size(); }
    // Pictures held now, over all pages.
    size_t GetPictureCount() const;
    // Texture coordinates of the white block's centre.
    float WhiteS() const;
    float WhiteT() const;

private:
    struct Span {
        int x = 0;
        int w = 0;
    };
    struct Shelf {
        int y = 0;
        int h = 0;
        int end = 0;  // first column never used since the shelf started
        std::vector<Span> free;
    };
    struct Page {
        uint32_t name = 0;
        int top = 0;  // first row no shelf holds
        int pictures = 0;
        std::vector<Shelf> shelves;
    };

    // A room of w x h texels (border included) in the page, or false.
    bool Reserve(Page& page, int w, int h, int& x, int& y);
    bool MakePage();
    // Makes the only page `rows` high (at most its width), its pictures and
    // shelves kept where they are. False, with the page unchanged, when the
    // driver refuses.
    bool Grow(int rows);
    // The copy of the page kept while it may grow: the picture's rows.
    void CopyToShadow(const uint8_t* rgba, int x, int y, int w, int h);
    // Zeros over the page's rows y to y + rows, across the whole page.
    void ClearRows(const Page& page, int y, int rows);
    void ResetPage(Page& page);
    // Gives a slot's room back to its shelf at once.
    void Reclaim(const Slot& slot);
    static void GiveBack(Shelf& shelf, int x, int w);

    int side_ = 0;
    int rows_ = 0;  // the pages' height now
    int firstRows_ = 0;
    bool wholeRefused_ = false;
    int maxPages_ = 0;
    uint64_t generation_ = 1;
    std::vector<Page> pages_;
    std::vector<Slot> unsettled_;
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> zeros_;
    // The first page's texels (side_ x rows_ RGBA, GL's row order) while it
    // is shorter than wide; empty otherwise.
    std::vector<uint8_t> shadow_;
};
