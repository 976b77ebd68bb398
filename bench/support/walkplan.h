#pragma once
// Where a person clicks to walk the signed-in window of the real program, as
// window coordinates at a given window size: worked out off-screen with the
// program's own screens and layouts at that size, by clicking through them
// the same way. The benchmark then clicks the same places in the program's
// window, so the program runs alone in its own process while it is walked.
//
// The walk: every menu button, each followed by the buttons of a row its page
// shows ("...Button<N>": tabs and sub-pages), then the sign-out button and
// the question's yes.
#include "Vexo/ui/control.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "platform/headlessgl.h"
#include "source/frame/customui.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"
#include "source/shell/programpages.h"
#include "tests/support/visiblescreens.h"

#include <chrono>
#include <functional>
#include <thread>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace walkplan {

struct Step {
    std::string what;  // "menu03", "menu03.ViewPageframeUI.PageButton2", "signout", "signout-yes"
    int x = 0;
    int y = 0;
};

struct Plan {
    std::vector<Step> walk;     // the menus and their rows
    std::vector<Step> signOut;  // the sign-out button, then the question's yes
    // The close button of the School's notice, which slides in over the top
    // bar's right end; x 0 when the frame has no notice.
    Step closeNotice;
};

inline std::vector<UI*> VisibleScreens(RTContext& context)
{
    return VisibleScreensOf(*context.GetUIManager());
}

inline void Click(RTContext& context, int x, int y)
{
    context.OnMouseMove(0, x, y);
    context.OnMouseDown(0, x, y);
    context.OnMouseUp(0, x, y);
    for (int i = 0; i < 4; ++i)
        context.Tick();
}

inline Step StepAt(const std::string& what, const Control& control)
{
    return {what, control.Left + control.Width / 2, control.Top + control.Height / 2};
}

// The visible clickable buttons of a row ("...Button<N>") on the screens of
// the page in view, as the journey finds them.
inline std::vector<std::pair<std::string, Control*>> RowButtons(RTContext& context, CustomUI* page)
{
    std::vector<std::pair<std::string, Control*>> found;
    for (UI* ui : VisibleScreens(context)) {
        bool inPage = false;
        for (UI* up = ui; up && !inPage; up = up->GetParent())
            inPage = up == page;
        if (!inPage)
            continue;
        const YRProject& project = ui->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            const YRObject* object = project.GetObject(i);
            Control* control = object ? object->GetControl() : nullptr;
            const std::string name = object ? object->GetName() : std::string();
            const size_t digits = name.find_last_not_of("0123456789");
            if (!control || !control->Visible || !control->handlers.onClick || digits == std::string::npos ||
                digits + 1 == name.size() || digits < 5 || name.compare(digits - 5, 6, "Button") != 0)
                continue;
            found.push_back({std::string(ui->GetClassName()) + "." + name, control});
        }
    }
    return found;
}

// The visible clickable label captioned caption on the topmost screen that
// has one, or null.
inline Control* Captioned(RTContext& context, const std::string& caption)
{
    return CaptionedLabel(VisibleScreens(context), caption);
}

// The plan for a window of width x height; false with the reason in error.
// mediaFolder: the source of the media archive (layouts, tables).
inline bool Make(int width, int height, const std::string& mediaFolder, Plan& plan, std::string& error)
{
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd) || chdir(mediaFolder.c_str()) != 0) {
        error = "no media folder";
        return false;
    }
    LoadStringPresets();
    LoadStockPresets();
    RegisterProgramPages();
    MainUI::SetReadyCheck([] { return true; });
    {
        HeadlessGL gl;
        if (!gl.Create(width, height)) {
            error = gl.Error();
        } else {
            RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
            context->MakeCurrent();
            context->Init(width, height, nullptr);
            auto* frame = new MainFrameUI;
            frame->Open(true);
            frame->SetVisible(true);
            for (int i = 0; i < 4; ++i)
                context->Tick();
            // The notice, shown once where it comes to rest (it slides in
            // for a second), then hidden again.
            for (UI* child : frame->GetChildren().Snapshot()) {
                if (std::string(child->GetClassName()) != "NotePopupUI")
                    continue;
                child->SetVisible(true);
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
                while (std::chrono::steady_clock::now() < until) {
                    context->Tick();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                const YRObject* object = child->GetProject().FindObject("CancelButton");
                if (Control* close = object ? object->GetControl() : nullptr)
                    plan.closeNotice = StepAt("close-notice", *close);
                child->SetVisible(false);
                context->Tick();
            }
            std::set<std::string> walked;
            for (int i = 0; i < MainFrameUI::kMenuButtons; ++i) {
                Control* menu = frame->GetMenuButton(i);
                if (!menu || !menu->Visible)
                    continue;
                char name[16];
                std::snprintf(name, sizeof name, "menu%02d", i);
                plan.walk.push_back(StepAt(name, *menu));
                Click(*context, plan.walk.back().x, plan.walk.back().y);
                for (const auto& row : RowButtons(*context, frame->GetActivePage())) {
                    // A frame shared by several pages is walked once.
                    if (!walked.insert(row.first).second || !row.second->Visible)
                        continue;
                    plan.walk.push_back(StepAt(std::string(name) + "." + row.first, *row.second));
                    Click(*context, plan.walk.back().x, plan.walk.back().y);
                }
            }
            if (Control* out = Captioned(*context, "登出")) {
                plan.signOut.push_back(StepAt("signout", *out));
                Click(*context, plan.signOut.back().x, plan.signOut.back().y);
                if (Control* yes = Captioned(*context, "確定"))
                    plan.signOut.push_back(StepAt("signout-yes", *yes));
            }
            if (plan.signOut.size() != 2)
                error = "no sign-out button or question";
            context->Shutdown();
            context.Reset();
            MainThreadQueue::DrainAll();
        }
    }
    MainUI::SetReadyCheck(nullptr);
    StockPreset::Table().Clear();
    StringPreset::Table().Clear();
    (void)chdir(cwd);
    return error.empty() && !plan.walk.empty();
}

}  // namespace walkplan
