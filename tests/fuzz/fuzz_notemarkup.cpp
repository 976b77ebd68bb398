// School note texts as the notes list shows them: any text made into HTML
// keeps no markup of its own (only the links and line breaks made for it),
// its links lead only to web addresses, and the page it makes (and a video
// title, which stays HTML) parses and lays out. The text is also a picture
// address, whose cache name is always a digest with a known picture type.
#include "Vexo/display/image.h"
#include "Vexo/html/htmldocument.h"
#include "fuzzcheck.h"
#include "source/dialogs/notelistui.h"
#include "source/dialogs/notemarkup.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct World {
    World() : display(640, 480)
    {
        display.AddListener(std::make_unique<FixedMetricsFont>(7, 13));
        ShapeDisplay::SetCurrent(&display);
    }
    RecordingDisplay display;
};

bool IsWebTarget(const std::string& target)
{
    std::string lower;
    for (char c : target.substr(0, 8))
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower.compare(0, 7, "http://") == 0 || lower.compare(0, 8, "https://") == 0;
}

// The text without the elements LinkifyHtml makes.
std::string WithoutOwnElements(const std::string& html)
{
    std::string out;
    size_t at = 0;
    while (at < html.size()) {
        if (html.compare(at, 4, "<br>") == 0) {
            at += 4;
        } else if (html.compare(at, 4, "</a>") == 0) {
            at += 4;
        } else if (html.compare(at, 9, "<a href=\"") == 0) {
            const size_t close = html.find("\">", at + 9);
            Check(close != std::string::npos);
            Check(IsWebTarget(html.substr(at + 9, close - at - 9)));
            at = close + 2;
        } else {
            out += html[at++];
        }
    }
    return out;
}

void ParsePage(const std::string& html)
{
    HTMLDocument doc;
    doc.pageWidth = 300;
    doc.Parse(html);
    Check(doc.contentHeight >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* world = new World;
    (void)world;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string html = text;
    LinkifyHtml(html);
    const std::string rest = WithoutOwnElements(html);
    Check(rest.find_first_of("<>\"\r\n") == std::string::npos);

    HTMLDocument doc;
    doc.pageWidth = 300;
    doc.Parse(html);
    for (HTMLItem* item : doc.GetItems())
        Check(item->link.empty() || IsWebTarget(item->link));
    ParsePage(text);

    const std::string name = NoteListUI::Picture::CacheName(text);
    Check(name.size() > 32);
    Check(name.find_first_not_of("0123456789abcdef") == 32);
    Check(ImageFileTypeFromName(name) != 0);
    return 0;
}
