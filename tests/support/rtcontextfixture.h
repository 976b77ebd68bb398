#pragma once
// The window context on an off-screen GL context (Mesa's surfaceless EGL),
// with a screen that records the events it gets and helpers that feed input.
#include "source/frame/rtcontext.h"

#include "Vexo/base/clock.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/edit.h"
#include "platform/headlessgl.h"
#include "source/frame/clipboardmenuscreen.h"
#include "source/frame/mainthreadqueue.h"
#include "support/recordingcontrol.h"
#include "support/screenfixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>


// One event as a screen saw it.
struct SeenEvent {
    int id = 0;
    int value = 0;
    intptr_t data = 0;
    std::string text;
    RefCountable* object = nullptr;
};

inline std::string Describe(const SeenEvent& e)
{
    std::string out = std::to_string(e.id) + ":" + std::to_string(e.value) + ":" + std::to_string(e.data);
    if (!e.text.empty())
        out += ":" + e.text;
    return out;
}

// The copy-and-paste menu screen as the context looks for it.
class MenuScreen : public TestUI, public ClipboardMenuScreen {
public:
    explicit MenuScreen(std::shared_ptr<CallLog> log) : TestUI("ClipboardMenuUI", std::move(log)) {}
    void ShowFor(Control* control) override { shownFor.push_back(control); }
    std::vector<Control*> shownFor;
};

class RTContextTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    void SetUp() override
    {
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << gl.Error();
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(kWidth, kHeight, nullptr));
    }

    void TearDown() override
    {
        if (context)
            context->Shutdown();
        context.Reset();
        MainThreadQueue::DrainAll();
        Clock::SetManual(false);
    }

    // A visible, loaded screen of the context that records every event it
    // gets; handles those handle() answers true for.
    TestUI* OpenScreen(const std::string& name, TestUI* ui = nullptr)
    {
        if (!ui)
            ui = new TestUI(name, log);
        EXPECT_TRUE(ui->Load(folder.Write(name + ".xml", LayoutXml({LayoutObject("Base", 0, 0, 4, 4)}))));
        ui->SetVisible(true);
        ui->onEvent = [this](const UIEvent& event, bool* handled) {
            seen.push_back({event.id, event.value, event.data, event.text, event.object.Get()});
            if (handle && handle(event))
                *handled = true;
        };
        return ui;
    }

    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> out;
        for (const SeenEvent& e : seen)
            out.push_back(Describe(e));
        seen.clear();
        return out;
    }

    std::vector<std::string> TakeWidgetLog()
    {
        std::vector<std::string> out;
        out.swap(*widgetLog);
        return out;
    }

    // A recording control listed with the context's widget manager.
    RefPtr<RecordingControl> AddControl(const std::string& name, int left, int top, int width, int height)
    {
        RefPtr<RecordingControl> control = RecordingControl::Make(name, widgetLog, left, top, width, height);
        context->GetUIManager()->GetControlManager().AddControl(control.Get());
        widgetLog->clear();
        return control;
    }

    RefPtr<Edit> AddEdit(int inputType = 0)
    {
        RefPtr<Edit> edit = RefPtr<Edit>::Adopt(new Edit);
        edit->Left = 10;
        edit->Top = 20;
        edit->Width = 60;
        edit->Height = 16;
        edit->InputType = inputType;
        edit->SetText("abc");
        context->GetUIManager()->GetControlManager().AddControl(edit.Get());
        return edit;
    }

    // Runs the screens (16 ms a frame, 5 ms sleeps, so worker replies can
    // arrive) until count events of that id were seen; false after rounds.
    bool WaitForEvent(int id, int count = 1, int rounds = 4000)
    {
        for (int i = 0; i < rounds; ++i) {
            context->GetUIManager()->Update(0.016f);
            int n = 0;
            for (const SeenEvent& e : seen)
                n += e.id == id;
            if (n >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The latest event of that id seen, or null.
    const SeenEvent* Last(int id) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }

    static WindowEvent Key(WindowEvent::Type type, int key)
    {
        WindowEvent e;
        e.type = type;
        e.key = key;
        return e;
    }
    static WindowEvent Char(const char* text)
    {
        WindowEvent e;
        e.type = WindowEvent::Type::Char;
        std::snprintf(e.text, sizeof e.text, "%s", text);
        return e;
    }
    static WindowEvent Pointer(WindowEvent::Type type, int button, int x, int y)
    {
        WindowEvent e;
        e.type = type;
        e.button = button;
        e.x = x;
        e.y = y;
        return e;
    }
    static WindowEvent Wheel(int delta, int x, int y)
    {
        WindowEvent e = Pointer(WindowEvent::Type::Wheel, 0, x, y);
        e.wheelDelta = delta;
        return e;
    }

    HeadlessGL gl;
    TempFolder folder;
    RefPtr<RTContext> context;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingControl::Log> widgetLog = std::make_shared<RecordingControl::Log>();
    std::vector<SeenEvent> seen;
    std::function<bool(const UIEvent&)> handle;
};
