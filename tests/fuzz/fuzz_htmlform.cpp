// Arbitrary pages with form fields shown by a viewer in a control manager:
// byte 0 gives the viewer's width (byte % 64, times 8 pixels), the rest is
// the page. Every field is drawn, clicked in its middle and typed into (a
// character that needs encoding), then every submit button is pressed.
// Whatever the page, the query sent holds fields of the form name=value
// with both sides percent-encoded: no field can be split or added by what a
// field holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/html/htmlformfield.h"
#include "Vexo/html/htmlsubmitbutton.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/controlmanager.h"
#include "fuzzcheck.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

namespace {

struct World {
    World() : display(640, 480)
    {
        display.AddListener(std::make_unique<FixedMetricsFont>());
        ShapeDisplay::SetCurrent(&display);
        HTMLFormField::Install();
    }
    RecordingDisplay display;
    ControlManager manager;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

bool Encoded(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '+' || c == '%';
}

// "?" then '&'-separated fields, each encoded text with at most one '='.
void CheckQuery(const std::string& link)
{
    Check(!link.empty() && link[0] == '?');
    int equals = 0;
    for (size_t i = 1; i < link.size(); ++i) {
        const char c = link[i];
        if (c == '&') {
            equals = 0;
        } else if (c == '=') {
            Check(++equals == 1);
        } else {
            Check(Encoded(c));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    World& world = TheWorld();
    auto viewer = RefPtr<HTMLViewer>::Adopt(new HTMLViewer);
    viewer->Left = 4;
    viewer->Top = 4;
    viewer->Width = data[0] % 64 * 8;
    viewer->Height = 200;
    world.manager.AddControl(viewer.Get());
    std::vector<std::string> links;
    viewer->handlers.listener = &links;
    viewer->handlers.onLink = [&links](Control*, const std::string& link) { links.push_back(link); };
    viewer->Document.Add(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    viewer->LoadDocument();
    world.manager.DrawAll();

    const std::vector<RefPtr<Control>> controls = viewer->GetFormControls();
    for (const RefPtr<Control>& control : controls) {
        if (dynamic_cast<HTMLSubmitButton*>(control.Get())) continue;
        // The centre in 64 bits: a field may lie anywhere in the int range.
        const int x = static_cast<int>(std::min<int64_t>(int64_t(control->Left) + control->Width / 2, INT32_MAX));
        const int y = static_cast<int>(std::min<int64_t>(int64_t(control->Top) + control->Height / 2, INT32_MAX));
        Check(int64_t(control->Left) + control->Width <= INT32_MAX);
        Check(int64_t(control->Top) + control->Height <= INT32_MAX);
        world.manager.PointerDown(0, x, y);
        world.manager.PointerUp(0, x, y);
        world.manager.Char("&");
        world.manager.KeyDown(13);
        world.manager.KeyUp(13);
    }
    world.manager.DrawAll();
    // Clicks that missed the fields may have pressed the page's own links.
    links.clear();
    for (const RefPtr<Control>& control : controls) {
        if (auto* submit = dynamic_cast<HTMLSubmitButton*>(control.Get())) submit->OnClick();
    }
    // Form items carry no link, so the form key is empty.
    for (const std::string& link : links)
        CheckQuery(link);
    world.manager.RemoveControl(viewer.Get());
    viewer = nullptr;
    world.display.ReleaseFonts();
    world.display.ClearCalls();
    return 0;
}
