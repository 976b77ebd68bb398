#pragma once
#include <cstdint>
#include <string>

class Image;

// One positioned piece of an HTML page: a text run, an image, a form field
// or a page feed. Lines own their items by value; positions are in page
// coordinates ((0, 0) at the page's top-left corner, before the viewer's
// margin and scrolling) and valid after HTMLDocument::Layout.
//
// Colours are packed with red in the low byte, then green and blue.
struct HTMLItem {
    enum Kind {
        ITEM_TEXT = 0,
        ITEM_IMAGE = 1,
        ITEM_SUBMIT = 2,
        ITEM_TEXT_INPUT = 3,
        ITEM_TEXT_AREA = 4,
        // A hidden input, or a page feed (pageFeed set).
        ITEM_HIDDEN = 5,
        ITEM_CHECK_BOX = 6,
    };

    // Both text runs with equal size, link, colour, face, bold, italic,
    // underline and page-feed flag: such neighbours merge into one run.
    bool SameStyle(const HTMLItem& other) const;

    int32_t kind = ITEM_TEXT;
    // Text runs: the characters. Images: the image path. Form items:
    // name=value.
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t color = static_cast<int32_t>(0xFF000000u);
    // The href in force; empty when the item is no link.
    std::string link;
    // Text runs: the font face. Images: the source rectangle in image pixels
    // as "left top width height", or empty for the whole image.
    std::string face;
    int32_t fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool pageFeed = false;
    // Set by the viewer while the pointer is over the item.
    bool hover = false;
    // The texture cache's image of an image item; not owned, null when the
    // picture was not found.
    Image* texture = nullptr;
    // The part of the image to draw, as fractions of its size.
    float srcLeft = 0;
    float srcTop = 0;
    float srcWidth = 1;
    float srcHeight = 1;

    // The last exact measurement of a text run, reused while the run and
    // its font stay the same (a line is measured again at every wrap test).
    struct Extent {
        std::string text;
        std::string face;
        int32_t fontSize = 0;
        int flags = -1;
        int32_t width = 0;
        int32_t height = 0;
    };
    Extent measured;
};
