#pragma once
// The web view, video player and picker under test: the per-user folder in a
// scratch folder, a recording launcher in place of xdg-open, and a current
// screen manager with a screen that keeps the events posted to it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "platform/scopedenv.h"
#include "platform/shellopen.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "support/tempfolder.h"

class EventRecorderUI : public UI {
public:
    // Loading lists the screen with its manager, so that events reach it.
    explicit EventRecorderUI(const std::string& emptyLayout) : UI("EventRecorderUI") { Load(emptyLayout); }
    const char* GetClassName() const override { return "EventRecorderUI"; }
    std::unique_ptr<UI> CreateInstance() const override { return nullptr; }
    void OnEvent(const UIEvent& event, bool* handled) override
    {
        events.push_back(event);
        if (handled)
            *handled = true;
    }
    std::vector<UIEvent> events;
};

class PlatformDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("TEMP", folder.Path());
        ShellOpen::SetLauncher([this](const std::string& target) {
            launched.push_back(target);
            if (onLaunch)
                onLaunch(target);
            return launchResult;
        });
        UIManager::SetCurrent(nullptr);
        manager = std::make_unique<UIManager>();
        std::string layout = folder.Write(
            "empty.xml", "<?xml version='1.0'?>\r\n<YRProject>\r\n  <Objects>\r\n  </Objects>\r\n</YRProject>\r\n");
        screen = new EventRecorderUI(layout);    // the manager deletes it
    }
    void TearDown() override
    {
        ShellOpen::SetLauncher(nullptr);
        manager.reset();
        UIManager::SetCurrent(nullptr);
    }

    // Delivers what was posted and hands it over.
    std::vector<UIEvent> Delivered()
    {
        manager->Update(0.0f);
        std::vector<UIEvent> events;
        events.swap(screen->events);
        return events;
    }

    // The program's string table, read from media/ (the file system's own
    // current folder, which loading pictures moves).
    static void LoadStrings()
    {
        FileSystem::PushDirectory();
        bool entered = FileSystem::Get()->SetCurrentDirectory(MORV_SOURCE_DIR "/media") == 0;
        bool loaded = entered && LoadStringPresets();
        FileSystem::PopDirectory();
        ASSERT_TRUE(loaded);
    }

    TempFolder folder;
    ScopedEnv env;
    std::vector<std::string> launched;
    std::function<void(const std::string&)> onLaunch;
    bool launchResult = true;
    std::unique_ptr<UIManager> manager;
    EventRecorderUI* screen = nullptr;
};
