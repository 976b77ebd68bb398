#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlline.h"

class FontElement;
class HTMLElement;
class ListElement;

// One page of the small HTML subset the viewers show: the page settings the
// viewer hands over before parsing, what the page sets itself (title, body
// colours, background image), and the parsed result, a list of lines of
// positioned items.
//
//     HTMLDocument doc;
//     doc.pageWidth = 300;
//     doc.ClearOpenElements();
//     doc.ClearLines();
//     doc.Parse("<b>Hello</b> <font color=red>world</font>");
//     for (HTMLItem* item : doc.GetItems()) ... item->x, item->y, item->text
//
// Tags: font, a, br, b/strong, i/em, center, h1-h6, p, span, ol/ul, li, img,
// input, textarea, pf (page feed), body, html, head, title; anything else is
// ignored. Entities: &quot; &lt; &gt; &nbsp; &amp;; any other name gives
// nothing. Text is measured with the current display's font (its text
// scale applies), images come from the current texture cache. Bad markup
// never fails: it gives some page.
//
// Packed colours hold red in the low byte, then green and blue; -1 is "no
// colour". Main thread only.
//
// A page is bounded: only its first kMaxTextBytes are read, and parsing stops
// at kMaxLines lines; truncated then tells that the page shows a part.
class HTMLDocument {
public:
    HTMLDocument();
    ~HTMLDocument();
    HTMLDocument(const HTMLDocument&) = delete;
    HTMLDocument& operator=(const HTMLDocument&) = delete;

    // Parses into the current lines (clear them first) and lays them out.
    void Parse(const std::string& text);
    // A tag's text between the angle brackets, to the prototypes (opening)
    // or to the open elements, innermost first (closing). False when nobody
    // took it.
    bool OpenTag(const std::string& tag);
    bool CloseTag(const std::string& tag);
    void ClearOpenElements();
    void ClearLines();
    // Every item of every line, line by line; valid until the lines change.
    std::vector<HTMLItem*> GetItems();
    const std::vector<std::unique_ptr<HTMLLine>>& GetLines() const { return lines_; }
    HTMLLine* LastLine() const { return lines_.empty() ? nullptr : lines_.back().get(); }
    size_t OpenElementCount() const { return open_.size(); }

    // Line building, used while parsing.
    // Finishes the last line and starts a new one of the height (0 or less:
    // the height of "W"); with close, a closed empty line stands as a gap of
    // that height (an empty last line is reused for it).
    void NewLine(int32_t height, bool close);
    // Finishes and closes the last line when it holds items, or when forced.
    void EndLine(bool force);
    void SetLineAlign(int32_t align);
    void SetLineVAlign(int32_t align);
    // Adds an item to the last line, wrapping to a new line when it does not
    // fit; the tail of the previous run after its last break moves along.
    void AddItem(HTMLItem item);
    // Positions every line and item; sets the content size.
    void Layout();

    // The elements' view of the parse.
    const std::string& CurrentLink() const { return currentLink_; }
    void SetCurrentLink(std::string link) { currentLink_ = std::move(link); }
    ListElement* CurrentList() const { return currentList_; }
    void SetCurrentList(ListElement* list) { currentList_ = list; }
    // The page's base font while Parse runs, null otherwise.
    FontElement* BaseFont() const { return baseFont_.get(); }
    // Applies the base font and then every open element, outermost first.
    void ApplyStyle(HTMLItem& item);
    // The extent of "W" in the page's font, without style: the height of an
    // empty line, the unit of form fields. Measured once per parse.
    void MeasureW(int32_t& w, int32_t& h);

    // The tag's name, after an optional '/' (closing) and blanks, up to the
    // next space, CR, LF or the end, compared case-insensitively (A-Z) with
    // name. An empty tag matches nothing.
    static bool MatchTag(const std::string& tag, const char* name, bool& closing);
    // The value of name=... in a tag; names match case-insensitively and
    // must not follow a letter (bgwidth is not width); values keep their
    // case. Empty when missing.
    static std::string GetAttribute(const std::string& tag, const char* name);
    // The value of name:... in a style text, up to ';' or the end.
    static std::string GetStyleValue(const std::string& style, const char* name);
    // A quoted value up to its closing quote, else up to the first space.
    static std::string ReadValue(const std::string& text, size_t from = 0);
    // The leading integer, 0 when there is none; held to the int range.
    static int32_t ParseInt(const std::string& text);
    // "#rrggbb" or one of eleven names (case-sensitive) as a packed colour;
    // -1 for anything else.
    static int32_t ParseColor(const std::string& text);
    // "12pt" 12, "16px" 12, sizes 1-6 as 8, 10, 12, 16, 20, 24, else the
    // number itself; 0 without a number.
    static int32_t ParseFontSize(const std::string& text);

    // Settings, set before parsing.
    // The inner width the page is laid out for; after layout the content
    // width, unless some line is centred or right-aligned.
    int32_t pageWidth = 800;
    // Set by layout.
    int32_t contentHeight = 0;
    int32_t backgroundColor = 0xFFFFFF;
    int32_t linkColor = 0xFF0000;
    int32_t activeLinkColor = 0x0000BB;
    std::string title;
    std::string backgroundImage;
    std::string fontFace;
    int32_t fontSize = 12;
    int32_t textColor = 0;
    // The height of one page for page feeds; 0 or less: page feeds only end
    // their line.
    int32_t pageHeight = 0;
    // Extra pixels above every non-empty line but the first.
    int32_t lineSpacing = 0;
    // Characters become items only while set (head hides, body shows).
    bool visible = true;
    // Set by Parse when the text was longer than the bounds below.
    bool truncated = false;
    static constexpr size_t kMaxTextBytes = size_t(1) << 20;
    static constexpr size_t kMaxLines = 50000;

private:
    // The position just after name and separator in text, searched in a
    // copy lowered (A-Z) from the start and after each blank up to one of
    // stopLowering; hits after a byte passOver accepts are skipped. npos
    // when there is none.
    static size_t FindName(const std::string& text, const char* name, char separator, const char* stopLowering,
                           bool (*passOver)(char before));
    // Removes and deletes the open element at index.
    void RemoveOpen(size_t index);
    // Adds a character (or an entity's replacement) at byte i; returns the
    // index of the last byte consumed.
    size_t AddCharacter(const std::string& text, size_t i);
    // Splits the previous line's last run at its last break opportunity and
    // moves the tail to the new line.
    void MoveTail(HTMLLine& previous, HTMLLine& next, const HTMLItem& item);

    std::vector<std::unique_ptr<HTMLLine>> lines_;
    std::vector<std::unique_ptr<HTMLElement>> open_;
    std::vector<std::unique_ptr<HTMLElement>> prototypes_;
    std::string currentLink_;
    ListElement* currentList_ = nullptr;
    std::unique_ptr<FontElement> baseFont_;
    // "W" in fontFace and fontSize, while measured is set.
    struct {
        bool measured = false;
        std::string face;
        int32_t size = 0;
        int32_t width = 0;
        int32_t height = 0;
    } w_;
};
