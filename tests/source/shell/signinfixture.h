#pragma once
// The screens from start-up to a signed-in user against the local stand-in
// services: an off-screen window context (960 x 540, scale 0.5) with the
// program's media folder current, the string table, the data service on a
// real HTTP connection and scheduler, the download manager and a user
// profile in a scratch folder, and the core's quit and shell-open recorded.
#include "Vexo/base/asynctask.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "platform/headlessgl.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/frame/userprofile.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/downloadmanager.h"
#include "source/net/httpconnection.h"
#include "source/shell/app.h"
#include "support/fakedevice.h"
#include "support/fakeinternet.h"
#include "support/mediadirectory.h"
#include "support/standinserver.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

class SignInTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

    static void SetUpTestSuite()
    {
        services = new StandinServer;
        served = new TempFolder;
        ASSERT_TRUE(services->Start(served->Path())) << services->Log();
    }
    static void TearDownTestSuite()
    {
        delete services;
        services = nullptr;
        delete served;
        served = nullptr;
    }

    void SetUp() override
    {
        media_.emplace();
        ASSERT_TRUE(media_->Entered());
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << gl.Error();
        ASSERT_TRUE(services && services->IsRunning());
        ASSERT_TRUE(services->Clear());
        Management("reset", "{}");
        ASSERT_TRUE(LoadStringPresets());
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(kWidth, kHeight, nullptr));
        GameCenter::SetPlatformServices(&internet, &device);
        GameCenter::ResetProcessState();
        scheduler = std::make_unique<TaskScheduler>();
        scheduler->Start(4);
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        DownloadManager::Instance()->Init(connection.get(), userFolder.Path());
        profile = std::make_unique<UserProfile>(userFolder.Path() + "/");
        profile->Load(userFolder / "user_profile.xml");
        App::SetQuitHandler([this]() { ++quits; });
        App::SetShellOpenHandler([this](const std::string& target) {
            opened.push_back(target);
            return shellOpenWorks;
        });
    }

    void TearDown() override
    {
        if (scheduler)
            scheduler->Stop();
        if (connection)
            connection->CancelAll();
        if (context)
            context->Shutdown();
        DownloadManager::Destroy();
        App::SetQuitHandler(nullptr);
        App::SetShellOpenHandler(nullptr);
        App::SetMainFrameFactory(nullptr);
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        scheduler.reset();
        profile.reset();
        context.Reset();
        MainThreadQueue::DrainAll();
        GameCenter::SetPlatformServices(nullptr, nullptr);
        GameCenter::ResetProcessState();
        StringPreset::Table().Clear();
        media_.reset();
    }

    std::string Management(const std::string& name, const std::string& body, const char* method = "POST")
    {
        std::string reply;
        EXPECT_EQ(services->Control(method, "management/" + name, body, reply), 200) << name << ": " << reply;
        return reply;
    }

    // The function codes of the management calls the service answered, in order.
    std::vector<std::string> ManagementCalls()
    {
        MarkupNode root;
        JsonDocument(&root).Parse(Management("log", "", "GET"));
        std::vector<std::string> txids;
        for (MarkupNode* c = root.FindChild("calls"); c; c = root.FindNextChild())
            if (MarkupNode* txid = c->FindChild("txid"))
                txids.push_back(txid->Value());
        return txids;
    }

    // One frame of the screens, and the main thread's handed-over work.
    void Frame(float dt = 1.0f / 60.0f)
    {
        context->GetUIManager()->Update(dt);
        MainThreadQueue::Drain();
    }

    // Frames (with short sleeps, so replies can arrive) until the condition
    // holds; false after about 20 seconds.
    template <class Condition>
    bool PumpUntil(Condition condition, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < 4000; ++i) {
            Frame(dt);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Frames for a stretch of screen time, without waiting on anything.
    void Run(float seconds, float dt = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            Frame(dt);
    }

    template <class T>
    T* Find(const char* className)
    {
        return dynamic_cast<T*>(context->GetUIManager()->FindByName(className));
    }

    static Control* Named(UI* ui, const char* name)
    {
        const YRObject* object = ui ? ui->GetProject().FindObject(name) : nullptr;
        return object ? object->GetControl() : nullptr;
    }

    // The screen's message box while it shows one.
    static CMessageBoxUI* VisibleBox(UI* ui)
    {
        auto* box = ui ? dynamic_cast<CMessageBoxUI*>(ui->GetMessageBoxUI()) : nullptr;
        return box && box->IsVisible() ? box : nullptr;
    }

    // Presses a button of the visible box and lets its fade-out deliver the answer.
    void Answer(UI* ui, const char* button)
    {
        CMessageBoxUI* box = VisibleBox(ui);
        ASSERT_NE(box, nullptr);
        Control* control = box->GetPanel(button);
        ASSERT_NE(control, nullptr);
        box->OnControlClick(control);
        Run(0.4f);
    }

    static inline StandinServer* services = nullptr;
    static inline TempFolder* served = nullptr;

    HeadlessGL gl;
    RefPtr<RTContext> context;
    FakeInternet internet;
    FakeDevice device{"5b1d7e0a-2c4f-4e8b-9a61-3d0f7c2e9b84"};
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    std::unique_ptr<UserProfile> profile;
    TempFolder userFolder;
    int quits = 0;
    std::vector<std::string> opened;
    bool shellOpenWorks = true;

private:
    std::optional<MediaDirectory> media_;
};
