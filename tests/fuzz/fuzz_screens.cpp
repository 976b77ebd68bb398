// Screens fitted from arbitrary layouts at arbitrary window sizes: the
// layout may hold any widgets, anchors, metrics and list Hints (column
// weights), and fitting must neither crash nor drift: a screen fitted to one
// size, then another, then the first again lands every control where the
// first fit put it. The wheel and the screen's message box get the rest.
//
// Input: window width and height (2 bytes each, little-endian), a wheel
// amount (signed byte), then objects of 11 bytes each - widget type, left,
// top, width, height (signed 16-bit, little-endian), anchor bits - each
// followed by a length byte and that many bytes of Hint text. The first
// object is the "BasePanel". Positions stay within 16 bits: the loader's own
// limits are another target's business (fuzz_yrproject_xml).
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/scrollbar.h"
#include "fuzzcheck.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/customui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/rtcontext.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class FuzzScreen : public CustomUI {
public:
    explicit FuzzScreen(std::string path) : path_(std::move(path)) {}
    const char* GetClassName() const override { return "FuzzScreen"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<FuzzScreen>(path_); }
    std::string GetLayoutFile() const override { return path_; }

private:
    std::string path_;
};

std::string& Folder()
{
    static std::string folder;
    return folder;
}

void RemoveFolder()
{
    if (Folder().empty())
        return;
    std::remove((Folder() + "/layout.xml").c_str());
    rmdir(Folder().c_str());
}

// One file per process, rewritten for every input (in memory when the
// machine has /dev/shm) and removed at exit.
const std::string& LayoutPath()
{
    static const std::string path = [] {
        Folder() = MakeScratchFolder("fuzzscreens");
        if (Folder().empty())
            return std::string("/tmp/fuzzscreens-layout.xml");
        std::atexit(RemoveFolder);
        return Folder() + "/layout.xml";
    }();
    return path;
}

std::vector<std::pair<int, int>> Places(FuzzScreen& screen)
{
    std::vector<std::pair<int, int>> out;
    YRProject& project = screen.GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        const Control* c = project.GetObject(i)->GetControl();
        out.emplace_back(c ? c->Left : 0, c ? c->Top : 0);
    }
    return out;
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '>')
            out += "&gt;";
        else if (static_cast<unsigned char>(c) >= 32)
            out += c;
    }
    return out;
}

int Int16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// The layout project of the objects in the input.
std::string LayoutOf(const uint8_t* data, size_t size)
{
    std::string xml = "<?xml version='1.0'?>\n<YRProject><Objects>\n";
    size_t at = 0;
    for (int n = 0; at + 11 <= size && n < 64; ++n) {
        const uint8_t* p = data + at;
        const int type = p[0] % 19;
        std::string hint;
        at += 11;
        if (at < size) {
            const size_t length = std::min<size_t>(data[at], size - at - 1);
            hint.assign(reinterpret_cast<const char*>(data + at + 1), length);
            at += 1 + length;
        }
        xml += "<Object><Name>" + (n == 0 ? std::string("BasePanel") : "O" + std::to_string(n)) +
               "</Name><Type>" + std::to_string(n == 0 ? 3 : type) + "</Type><Property>";
        xml += "<Left>" + std::to_string(Int16(p + 1)) + "</Left><Top>" + std::to_string(Int16(p + 3)) +
               "</Top><Width>" + std::to_string(Int16(p + 5)) + "</Width><Height>" + std::to_string(Int16(p + 7)) +
               "</Height><GroupId>" + std::to_string(p[9] & 15) + "</GroupId>";
        if (p[10] & 1)
            xml += "<Orientation>" + std::string(p[10] & 2 ? "VERTICAL" : "HORIZONTAL") + "</Orientation>";
        if (p[10] & 4)
            xml += "<ScrollType>1</ScrollType>";
        xml += "<Hint>" + Escape(hint) + "</Hint></Property></Object>\n";
    }
    return xml + "</Objects></YRProject>\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int width = data[0] | (data[1] << 8);
    const int height = data[2] | (data[3] << 8);
    const int wheel = static_cast<int8_t>(data[4]);
    const std::string xml = LayoutOf(data + 5, size - 5);
    FILE* file = std::fopen(LayoutPath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(xml.data(), 1, xml.size(), file);
    std::fclose(file);

    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(width, height);
    auto* screen = new FuzzScreen(LayoutPath());
    if (screen->Open(true)) {
        screen->SetVisible(true);
        const auto first = Places(*screen);
        manager->SetScreenSize(height, width);
        manager->SetScreenSize(0, 0);
        manager->SetScreenSize(width, height);
        Check(Places(*screen) == first);

        YRProject& project = screen->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            auto* bar = dynamic_cast<ScrollBar*>(project.GetObject(i)->GetControl());
            if (bar && i > 0)
                screen->RegisterWheelPanel(project.GetObject(i - 1)->GetControl(), bar);
        }
        const YRObject* any = project.GetObject(0);
        const Control* target = any ? any->GetControl() : nullptr;
        const int x = target ? target->Left + 1 : 0;
        const int y = target ? target->Top + 1 : 0;
        manager->SendEvent(UIEvent(RTContext::kEventWheel, RTContext::PackPoint(x, y),
                                   static_cast<intptr_t>(wheel) * 100000000, nullptr));
        screen->ShowMessageBox(xml.substr(0, 64), "fuzz", wheel & 3, 0, true);
        manager->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr));
        for (int i = 0; i < 4; ++i)
            manager->Update(0.1f);
    }
    manager.reset();
    UIManager::SetCurrent(nullptr);
    return 0;
}
