// Arbitrary pages through the HTML parser and layout, and through the viewer
// that shows them. Byte 0 gives the page width (byte % 64, times 8 pixels),
// byte 1 the settings (bits 0-1 page height in 50-pixel steps, bits 2-3 line
// spacing, bits 4-5 the font size in 3-point steps from 6, bit 6 scrolling
// by line); the rest is the page. The hand-written seeds start with two
// printable bytes, for example "d!" (288 pixels; page height 50, size 12,
// scrolling by pixel) or "@a" (a page 0 wide, scrolling by line).
//
// Pictures: "pic.bmp" (any folder) is a 4 x 2 picture in the texture cache;
// other names are looked up and missing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "fuzzcheck.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

namespace {

// A 4 x 2 24-bit BMP.
std::string TinyBmp()
{
    std::string out = "BM";
    auto u16 = [&](uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(54 + 24);
    u32(0);
    u32(54);
    u32(40);
    u32(4);
    u32(2);
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i)
        u32(0);
    out.append(24, '\x7f');
    return out;
}

struct World {
    World() : display(640, 480)
    {
        display.AddListener(std::make_unique<FixedMetricsFont>(7, 13));
        ShapeDisplay::SetCurrent(&display);
        TextureCache::SetCurrent(&cache);
        char folder[] = "/tmp/fuzz_html-XXXXXX";
        if (mkdtemp(folder)) {
            const std::string path = std::string(folder) + "/pic.bmp";
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                const std::string bmp = TinyBmp();
                std::fwrite(bmp.data(), 1, bmp.size(), f);
                std::fclose(f);
                cache.Acquire(path);
                std::remove(path.c_str());
            }
            rmdir(folder);
        }
    }
    RecordingDisplay display;
    TextureCache cache;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    World& world = TheWorld();
    const int width = (data[0] % 64) * 8;
    const uint8_t settings = data[1];
    const int pageHeight = (settings & 3) * 50;
    const int spacing = (settings >> 2) & 3;
    const int fontSize = 6 + ((settings >> 4) & 3) * 3;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    HTMLDocument doc;
    doc.pageWidth = width;
    doc.pageHeight = pageHeight;
    doc.lineSpacing = spacing;
    doc.fontSize = fontSize;
    doc.Parse(text);
    Check(!doc.GetLines().empty());
    Check(doc.contentHeight >= 0);
    Check(doc.OpenElementCount() <= 1024);
    size_t items = 0;
    for (const auto& line : doc.GetLines())
        items += line->items.size();
    Check(doc.GetItems().size() == items);
    doc.ClearOpenElements();
    Check(doc.CurrentList() == nullptr && doc.CurrentLink().empty());

    auto viewer = RefPtr<HTMLViewer>::Adopt(new HTMLViewer);
    viewer->Left = 5;
    viewer->Top = 7;
    viewer->Width = width + 8;
    viewer->Height = 60 + pageHeight;
    viewer->Font.size = fontSize;
    viewer->LineSpacing = spacing;
    viewer->ScrollByLine = (settings & 0x40) != 0;
    viewer->ScrollType = settings & 3;
    viewer->Document.Add(text);
    viewer->handlers.listener = &world;
    viewer->handlers.onHotLink = [](Control*, const char*) {};
    viewer->handlers.onLink = [](Control*, const std::string&) {};
    viewer->LoadDocument();
    for (int step = 0; step < 3; ++step) {
        viewer->Update();
        viewer->Paint();
        const int x = (step * 37 + data[0]) % (viewer->Width + 1);
        const int y = (step * 23 + settings) % (viewer->Height + 1);
        viewer->OnMouseMove(x, y);
        viewer->OnMouseDown(step & 1, x, y);
        if (HTMLItem* hit = viewer->ItemAtPoint(x, y, false)) {
            bool found = false;
            for (HTMLItem* item : viewer->GetDocument()->GetItems())
                found = found || item == hit;
            Check(found);
        }
        const int line = viewer->LineAtOffset(y * 7);
        Check(line >= 0 && (line == 0 || line < static_cast<int>(viewer->GetDocument()->GetLines().size())));
        viewer->OnScroll(step == 1 ? 3 : -1);
        viewer->Width += step;  // a new width lays the page out again
    }
    world.display.ClearCalls();
    return 0;
}
