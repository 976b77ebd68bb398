#pragma once
// Screens of the screen framework under test: a CustomUI whose layout a test
// writes, a fixture with a window-sized CustomUIManager, and the program's
// own layouts (media/) as the current folder.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/frame/customui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/rtcontext.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "support/fixedmetricsfont.h"
#include "support/mediadirectory.h"
#include "support/recordingdisplay.h"
#include "support/screenfixture.h"
#include "support/tempfolder.h"

// A screen of a given layout file that records its message-box answers and
// the sizes it was fitted to.
class TestScreen : public CustomUI {
public:
    explicit TestScreen(std::string layout) : layout_(std::move(layout)) {}

    const char* GetClassName() const override { return "TestScreen"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<TestScreen>(layout_); }
    std::string GetLayoutFile() const override { return layout_; }

    void OnSize(int width, int height) override
    {
        loadedAtSize.push_back(IsLoaded());
        CustomUI::OnSize(width, height);
    }
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override
    {
        answers.push_back(request.tag + ":" + std::to_string(result));
    }
    void OnEvent(const UIEvent& event, bool* handled) override
    {
        CustomUI::OnEvent(event, handled);
        if (onEvent)
            onEvent(event, handled);
    }

    Control* Named(const std::string& name) const
    {
        const YRObject* object = GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }
    template <class T>
    T* NamedAs(const std::string& name) const
    {
        return dynamic_cast<T*>(Named(name));
    }

    std::vector<bool> loadedAtSize;
    std::vector<std::string> answers;
    std::function<void(const UIEvent&, bool*)> onEvent;

private:
    std::string layout_;
};

class ScreensTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    void SetUp() override
    {
        // The program's layouts are read by their bare names.
        media_.emplace();
        ASSERT_TRUE(media_->Entered());
        // Text is measured (8 x 16 cells) but nothing is drawn.
        display.AddListener(std::make_unique<FixedMetricsFont>());
        display.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&display);
        UIManager::SetCurrent(nullptr);
        manager = std::make_unique<CustomUIManager>();
        manager->SetScreenSize(kWidth, kHeight);
        // The program's string table.
        ASSERT_TRUE(LoadStringPresets());
    }
    void TearDown() override
    {
        manager.reset();
        UIManager::SetCurrent(nullptr);
        ShapeDisplay::SetCurrent(nullptr);
        StringPreset::Table().Clear();
        media_.reset();
    }

    // A layout written into the temporary folder, by absolute path.
    std::string Layout(const std::string& name, const std::vector<LayoutObject>& objects)
    {
        return folder.Write(name, LayoutXml(objects));
    }

    // An opened (loaded and shown) screen of the objects.
    TestScreen* Open(const std::vector<LayoutObject>& objects, const std::string& name = "screen.xml")
    {
        auto* screen = new TestScreen(Layout(name, objects));
        EXPECT_TRUE(screen->Open(true));
        screen->SetVisible(true);
        return screen;
    }

    // Runs the manager for seconds, in frames of dt.
    void Run(float seconds, float dt = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            manager->Update(dt);
    }

    RecordingDisplay display{kWidth, kHeight};
    TempFolder folder;
    std::unique_ptr<CustomUIManager> manager;

private:
    std::optional<MediaDirectory> media_;
};
