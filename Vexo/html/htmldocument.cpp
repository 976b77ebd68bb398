#include "Vexo/html/htmldocument.h"

#include <algorithm>
#include <cstring>

#include "Vexo/base/textutil.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/html/anchorelement.h"
#include "Vexo/html/bodyelement.h"
#include "Vexo/html/boldelement.h"
#include "Vexo/html/breakelement.h"
#include "Vexo/html/centerelement.h"
#include "Vexo/html/fontelement.h"
#include "Vexo/html/headelement.h"
#include "Vexo/html/headingelement.h"
#include "Vexo/html/imageelement.h"
#include "Vexo/html/inputelement.h"
#include "Vexo/html/italicelement.h"
#include "Vexo/html/listelement.h"
#include "Vexo/html/listitemelement.h"
#include "Vexo/html/pagefeedelement.h"
#include "Vexo/html/paragraphelement.h"
#include "Vexo/html/rootelement.h"
#include "Vexo/html/spanelement.h"
#include "Vexo/html/textareaelement.h"
#include "Vexo/html/titleelement.h"

namespace {

// Every character is styled by each open element, so an absurdly deep page
// would cost its depth per character. Containers beyond this depth are
// recognised but not kept open; no real page comes near it.
constexpr size_t kMaxOpenElements = 1024;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsLowerLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsEntityByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// The byte length of the character at p in NUL-terminated text, at least 1
// and never past end.
size_t CharBytes(const char* p, const char* end)
{
    const int n = TextUtil::CharLengthAt(p);
    const size_t len = n < 1 ? 1 : static_cast<size_t>(n);
    return std::min(len, static_cast<size_t>(end - p));
}

// "%d" as sscanf reads it: blanks, a sign, digits. False when there are no
// digits; the value is held to the int range.
bool ScanInt(const std::string& text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), int64_t(1) << 40);
    value = PixelMath::Clamp(negative ? -v : v);
    return true;
}

// "%x" likewise, into a value that stays -1 without digits; values that do
// not fit a positive int give -1.
int32_t ScanHex(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit(p[2]) >= 0)
        p += 2;
    if (p >= end || digit(*p) < 0)
        return -1;
    uint64_t v = 0;
    for (; p < end && digit(*p) >= 0; ++p)
        v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(digit(*p)), uint64_t(1) << 36);
    if (v > 0x7FFFFFFFu || (negative && v != 0))
        return -1;
    return static_cast<int32_t>(v);
}

// Red-green-blue as written in pages to the packed order (red low).
int32_t SwapRedBlue(uint32_t v)
{
    return static_cast<int32_t>((v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu));
}

// U+00A0: drawn as a space, never a place to break a line, so a label and
// its figure ("量&nbsp;7.28億") stay on one line.
constexpr const char* kNoBreakSpace = "\xC2\xA0";

bool IsNoBreakSpace(const char* p, size_t bytes)
{
    return bytes == 2 && p[0] == kNoBreakSpace[0] && p[1] == kNoBreakSpace[1];
}

const char* EntityText(const std::string& name)
{
    static const struct {
        const char* name;
        const char* text;
    } kEntities[] = {{"quot", "\""}, {"lt", "<"}, {"gt", ">"}, {"nbsp", kNoBreakSpace}, {"amp", "&"}};
    for (const auto& e : kEntities) {
        if (name == e.name)
            return e.text;
    }
    return "";
}

// A break may follow a space and precede these.
bool BreaksBefore(char c)
{
    switch (c) {
    case '\t': case '\r': case '\n': case '!': case '?': case '%': case '(': case ')':
    case '-': case '{': case '}': case '[': case ']':
        return true;
    default:
        return false;
    }
}

}  // namespace

HTMLDocument::HTMLDocument()
{
    prototypes_.push_back(std::make_unique<FontElement>(this));
    prototypes_.push_back(std::make_unique<AnchorElement>(this));
    prototypes_.push_back(std::make_unique<BreakElement>(this));
    prototypes_.push_back(std::make_unique<BoldElement>(this));
    prototypes_.push_back(std::make_unique<ItalicElement>(this));
    prototypes_.push_back(std::make_unique<CenterElement>(this));
    prototypes_.push_back(std::make_unique<HeadingElement>(this));
    prototypes_.push_back(std::make_unique<ParagraphElement>(this));
    prototypes_.push_back(std::make_unique<SpanElement>(this));
    prototypes_.push_back(std::make_unique<ListElement>(this));
    prototypes_.push_back(std::make_unique<ListItemElement>(this));
    prototypes_.push_back(std::make_unique<ImageElement>(this));
    prototypes_.push_back(std::make_unique<InputElement>(this));
    prototypes_.push_back(std::make_unique<TextAreaElement>(this));
    prototypes_.push_back(std::make_unique<PageFeedElement>(this));
    prototypes_.push_back(std::make_unique<BodyElement>(this));
    prototypes_.push_back(std::make_unique<RootElement>(this));
    prototypes_.push_back(std::make_unique<HeadElement>(this));
    prototypes_.push_back(std::make_unique<TitleElement>(this));
}

HTMLDocument::~HTMLDocument()
{
    // Elements reach back into the document: they go before its fields.
    currentList_ = nullptr;
    open_.clear();
    prototypes_.clear();
    lines_.clear();
}

void HTMLDocument::Parse(const std::string& text)
{
    // The title is what this text's title element holds, not an
    // accumulation over every parse of the same document.
    title.clear();
    visible = true;
    // The display's font may have changed since the last parse.
    w_.measured = false;
    baseFont_ = std::make_unique<FontElement>(this, fontFace, fontSize, textColor, FontElement::SIZE_SET);
    if (ShapeDisplay* display = ShapeDisplay::Current())
        display->SetFont(fontFace, fontSize, 0);
    NewLine(1, false);

    // A server page of many megabytes would take far more memory and time
    // as lines and items than it is worth: the page shows its beginning.
    truncated = text.size() > kMaxTextBytes;
    const size_t n = std::min(text.size(), kMaxTextBytes);
    for (size_t i = 0; i < n; ++i) {
        if (lines_.size() >= kMaxLines) {
            truncated = true;
            break;
        }
        if (text[i] == '<') {
            // The tag runs to the next '>' outside quotes, or to the end of
            // the text; a '<' outside quotes abandons it.
            size_t j = i + 1;
            bool quoted = false;
            bool abandoned = false;
            for (; j < n; ++j) {
                const char c = text[j];
                if (c == '"') {
                    quoted = !quoted;
                } else if (!quoted && c == '>') {
                    break;
                } else if (!quoted && c == '<') {
                    abandoned = true;
                    break;
                }
            }
            if (!abandoned && j > i + 1) {
                const std::string tag = text.substr(i + 1, j - i - 1);
                if (tag[0] == '/')
                    CloseTag(tag);
                else
                    OpenTag(tag);
                i = j;
                continue;
            }
            // An empty or abandoned tag: the '<' is text.
        }
        i = AddCharacter(text, i);
    }

    baseFont_.reset();
    if (HTMLLine* last = LastLine())
        last->Measure(false);
    Layout();
}

size_t HTMLDocument::AddCharacter(const std::string& text, size_t i)
{
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == '\t')
        return i;

    HTMLItem item;
    item.kind = HTMLItem::ITEM_TEXT;
    size_t last = i;
    if (c == '&') {
        size_t j = i + 1;
        while (j < text.size() && IsEntityByte(text[j]))
            ++j;
        const std::string name = text.substr(i + 1, j - i - 1);
        if (j < text.size() && text[j] == ';')
            ++j;
        last = j - 1;
        item.text = EntityText(name);
    } else {
        const char* p = text.c_str() + i;
        const size_t bytes = CharBytes(p, text.c_str() + text.size());
        item.text.assign(p, bytes);
        last = i + bytes - 1;
    }

    ApplyStyle(item);
    if (visible)
        AddItem(std::move(item));
    return last;
}

void HTMLDocument::ApplyStyle(HTMLItem& item)
{
    if (baseFont_)
        baseFont_->Apply(item);
    for (const auto& element : open_)
        element->Apply(item);
}

void HTMLDocument::MeasureW(int32_t& w, int32_t& h)
{
    if (!w_.measured || w_.face != fontFace || w_.size != fontSize) {
        HTMLLine::TextSize(fontFace, fontSize, 0, "W", w_.width, w_.height);
        w_.face = fontFace;
        w_.size = fontSize;
        w_.measured = true;
    }
    w = w_.width;
    h = w_.height;
}

bool HTMLDocument::OpenTag(const std::string& tag)
{
    for (const auto& prototype : prototypes_) {
        if (!prototype->Parse(tag))
            continue;
        if (prototype->IsContainer() && open_.size() < kMaxOpenElements)
            open_.push_back(prototype->Clone());
        return true;
    }
    return false;
}

bool HTMLDocument::CloseTag(const std::string& tag)
{
    for (size_t k = open_.size(); k-- > 0;) {
        if (open_[k]->Parse(tag)) {
            RemoveOpen(k);
            return true;
        }
    }
    return false;
}

void HTMLDocument::RemoveOpen(size_t index)
{
    std::unique_ptr<HTMLElement> element = std::move(open_[index]);
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
    element->OnRemoved();
}

void HTMLDocument::ClearOpenElements()
{
    while (!open_.empty())
        RemoveOpen(open_.size() - 1);
}

void HTMLDocument::ClearLines()
{
    lines_.clear();
}

std::vector<HTMLItem*> HTMLDocument::GetItems()
{
    std::vector<HTMLItem*> items;
    for (const auto& line : lines_) {
        for (HTMLItem& item : line->items)
            items.push_back(&item);
    }
    return items;
}

void HTMLDocument::NewLine(int32_t height, bool close)
{
    if (height <= 0) {
        int32_t w = 0;
        MeasureW(w, height);
    }
    if (HTMLLine* last = LastLine()) {
        last->Measure(false);
        if (close && last->items.empty()) {
            last->height = std::max(last->height, height);
            last->closed = true;
            return;
        }
    }
    auto line = std::make_unique<HTMLLine>(pageWidth, height);
    line->closed = close;
    lines_.push_back(std::move(line));
}

void HTMLDocument::EndLine(bool force)
{
    HTMLLine* last = LastLine();
    if (!last || (last->items.empty() && !force))
        return;
    last->Measure(false);
    last->closed = true;
}

void HTMLDocument::SetLineAlign(int32_t align)
{
    if (HTMLLine* last = LastLine())
        last->hAlign = align;
}

void HTMLDocument::SetLineVAlign(int32_t align)
{
    if (HTMLLine* last = LastLine())
        last->vAlign = align;
}

void HTMLDocument::AddItem(HTMLItem item)
{
    HTMLLine* previous = LastLine();
    if (!previous || previous->TryAdd(item))
        return;

    auto line = std::make_unique<HTMLLine>(pageWidth, item.height);
    line->hAlign = previous->hAlign;
    line->vAlign = previous->vAlign;
    MoveTail(*previous, *line, item);
    line->items.push_back(std::move(item));
    line->MergeItems();
    lines_.push_back(std::move(line));
}

void HTMLDocument::MoveTail(HTMLLine& previous, HTMLLine& next, const HTMLItem& item)
{
    if (previous.items.empty())
        return;
    HTMLItem& run = previous.items.back();
    if (run.kind != HTMLItem::ITEM_TEXT || run.text.empty() || !run.SameStyle(item))
        return;

    // The last break opportunity: after a space or any multi-byte
    // character, before the other break characters (not at the start).
    const char* p = run.text.c_str();
    const char* end = p + run.text.size();
    ptrdiff_t breakAt = -1;
    // The opportunity before the last one: a no-break space takes back one
    // just before it.
    ptrdiff_t earlier = -1;
    for (const char* q = p; q < end;) {
        const size_t bytes = CharBytes(q, end);
        const ptrdiff_t was = breakAt;
        if (IsNoBreakSpace(q, bytes)) {
            if (breakAt == q - p)
                breakAt = earlier, earlier = -1;
            q += bytes;
            continue;
        }
        if (bytes == 1) {
            if (*q == ' ')
                breakAt = q - p + 1;
            else if (q > p && BreaksBefore(*q))
                breakAt = q - p;
        } else {
            breakAt = q - p + static_cast<ptrdiff_t>(bytes);
        }
        if (breakAt != was)
            earlier = was;
        q += bytes;
    }

    const ptrdiff_t length = end - p;
    // The character that does not fit is a no-break space: it keeps the
    // one before it.
    if (breakAt == length && IsNoBreakSpace(item.text.c_str(), item.text.size()))
        breakAt = earlier;
    if (breakAt >= 1 && breakAt < length) {
        HTMLItem tail = run;
        tail.text = run.text.substr(static_cast<size_t>(breakAt));
        run.text.resize(static_cast<size_t>(breakAt));
        next.items.push_back(std::move(tail));
        previous.Measure(false);
    } else if (breakAt < 0 && previous.items.size() > 1) {
        // A word that does not fit after other runs starts the next line
        // whole; an empty run stays behind.
        next.items.push_back(run);
        run.text.clear();
        run.width = 0;
        previous.Measure(false);
    }
}

void HTMLDocument::Layout()
{
    int64_t y = 0;
    int64_t widest = 0;
    bool aligned = false;
    for (size_t k = 0; k < lines_.size(); ++k) {
        HTMLLine& line = *lines_[k];
        int64_t x = 0;
        if (line.hAlign == HTMLLine::ALIGN_RIGHT) {
            x = static_cast<int64_t>(pageWidth) - line.width;
            aligned = true;
        } else if (line.hAlign == HTMLLine::ALIGN_CENTER) {
            x = (static_cast<int64_t>(pageWidth) - line.width) / 2;
            aligned = true;
        }

        if (line.items.empty()) {
            if (k + 1 == lines_.size())
                line.height = 0;
            y += line.height;
        } else {
            if (k > 0)
                y += lineSpacing;
            y += line.height;
            bool pageFeed = false;
            for (HTMLItem& item : line.items) {
                item.x = PixelMath::Clamp(x);
                int64_t top;
                if (line.vAlign == HTMLLine::VALIGN_TOP)
                    top = y - line.height;
                else if (line.vAlign == HTMLLine::VALIGN_BOTTOM)
                    top = y - item.height;
                else
                    top = y - (static_cast<int64_t>(item.height) + line.height) / 2;
                item.y = PixelMath::Clamp(top);
                x += item.width;
                pageFeed = pageFeed || item.pageFeed;
            }
            // Stretch the line to the next page boundary. Without a page
            // height there are no pages: the line keeps its height.
            if (pageFeed && pageHeight > 0) {
                y -= line.height;
                int64_t rest = y % pageHeight;
                if (rest < 0)
                    rest += pageHeight;
                line.height = PixelMath::Clamp(pageHeight - rest);
                y += line.height;
            }
        }
        widest = std::max(widest, x);
    }
    if (widest > 0 && !aligned)
        pageWidth = PixelMath::Clamp(widest);
    if (y > 0)
        contentHeight = PixelMath::Clamp(y);
}

bool HTMLDocument::MatchTag(const std::string& tag, const char* name, bool& closing)
{
    if (tag.empty())
        return false;
    size_t i = 0;
    closing = tag[0] == '/';
    if (closing)
        ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\r' || tag[i] == '\n'))
        ++i;
    size_t k = 0;
    for (; i < tag.size() && tag[i] != ' ' && tag[i] != '\r' && tag[i] != '\n'; ++i, ++k) {
        if (name[k] == '\0' || Lower(tag[i]) != name[k])
            return false;
    }
    return name[k] == '\0';
}

std::string HTMLDocument::GetAttribute(const std::string& tag, const char* name)
{
    // Names are lowered from the start and after each blank, up to the next
    // '='; a name must not follow a letter (bgwidth is not width).
    const size_t at = FindName(tag, name, '=', "=", [](char c) { return IsLowerLetter(c); });
    return at == std::string::npos ? std::string() : ReadValue(tag, at);
}

std::string HTMLDocument::GetStyleValue(const std::string& style, const char* name)
{
    // Lowered up to the next ':' or ';'; a name must not follow '-', '_' or a
    // letter (background-color is not color).
    size_t i = FindName(style, name, ':', ":;", [](char c) { return c == '-' || c == '_' || IsLowerLetter(c); });
    if (i == std::string::npos)
        return std::string();
    while (i < style.size() && style[i] == ' ')
        ++i;
    const size_t end = style.find(';', i);
    return style.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

size_t HTMLDocument::FindName(const std::string& text, const char* name, char separator, const char* stopLowering,
                              bool (*passOver)(char before))
{
    std::string search = text;
    bool lowering = true;
    for (char& c : search) {
        if (IsBlank(c))
            lowering = true;
        else if (c != '\0' && std::strchr(stopLowering, c))
            lowering = false;
        else if (lowering)
            c = Lower(c);
    }
    const std::string key = std::string(name) + separator;
    const size_t nameLength = std::strlen(name);
    for (size_t from = 0;;) {
        const size_t hit = search.find(key, from);
        if (hit == std::string::npos)
            return hit;
        if (hit == 0 || !passOver(search[hit - 1]))
            return hit + key.size();
        from = hit + nameLength;
    }
}

std::string HTMLDocument::ReadValue(const std::string& text, size_t from)
{
    if (from >= text.size())
        return std::string();
    if (text[from] == '"') {
        const size_t end = text.find('"', from + 1);
        return text.substr(from + 1, end == std::string::npos ? std::string::npos : end - from - 1);
    }
    const size_t end = text.find(' ', from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

int32_t HTMLDocument::ParseInt(const std::string& text)
{
    int32_t value = 0;
    return ScanInt(text, value) ? value : 0;
}

int32_t HTMLDocument::ParseColor(const std::string& text)
{
    if (text.size() > 2 && text[0] == '#') {
        const int32_t v = ScanHex(text.c_str() + 1, text.c_str() + text.size());
        return v < 0 ? -1 : SwapRedBlue(static_cast<uint32_t>(v));
    }
    static const struct {
        const char* name;
        uint32_t rgb;
    } kNames[] = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},    {"green", 0x00FF00},
        {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"pink", 0xFF00FF},  {"gray", 0x808080},
        {"purple", 0x400080}, {"cyan", 0x00FFFF},  {"orange", 0xFF8000},
    };
    for (const auto& c : kNames) {
        if (text == c.name)
            return SwapRedBlue(c.rgb);
    }
    return -1;
}

int32_t HTMLDocument::ParseFontSize(const std::string& text)
{
    int32_t n = 0;
    if (!ScanInt(text, n))
        return 0;
    if (text.find("pt") != std::string::npos)
        return n;
    if (text.find("px") != std::string::npos)
        return static_cast<int32_t>(static_cast<int64_t>(n) * 12 / 16);
    static const int32_t kSizes[6] = {8, 10, 12, 16, 20, 24};
    if (n >= 1 && n <= 6)
        return kSizes[n - 1];
    return n;
}
