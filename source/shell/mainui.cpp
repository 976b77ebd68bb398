/*
 * Update polls the ready check on each frame until the reference tables are current, then
 * StartSchool sends the School requests and the wait for the battery list begins. Either the
 * battery message or the deadline ends the screen through ShowFirstPageAndClose; both paths test
 * IsClosing first, so a late message does not show the page a second time.
 */
#include "source/shell/mainui.h"

#include "Vexo/base/chaintrace.h"
#include "Vexo/ui/uievent.h"
#include "source/market/gamecenter.h"
#include "source/market/presetrefresh.h"
#include "source/net/schoolapi.h"
#include "source/net/schoolstomp.h"
#include "source/shell/mainframeui.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<MainUI::ReadyCheck> g_readyCheck{nullptr};

bool TablesCurrent()
{
    MainUI::ReadyCheck check = g_readyCheck.load();
    return check ? check() : PresetRefresh::IsDone();
}

} // namespace

void MainUI::SetReadyCheck(ReadyCheck check) { g_readyCheck.store(check); }

void MainUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (IsClosing())
        return;
    if (schoolStartPending_) {
        if (TablesCurrent())
            StartSchool();
        return;
    }
    // Counting begins on the frame after StartSchool, so time spent waiting for the tables does
    // not use up the 15 seconds.
    batteryWait_ += dt;
    if (batteryWait_ < kBatteryDeadline)
        return;
    std::printf("MainUI: no battery list after %.0f s; showing the first page\n", kBatteryDeadline);
    std::fflush(stdout);
    ShowFirstPageAndClose();
}

void MainUI::StartSchool()
{
    schoolStartPending_ = false;
    batteryWait_ = 0.0f;
    ChainTrace("school.lists-asked");
    if (SchoolStomp* feed = SchoolStomp::Instance()) {
        feed->RequestBattery();
        feed->RequestWind();
    }
    if (SchoolApi* api = SchoolApi::Instance()) {
        const MemberInfo member = GameCenter::GetMemberInfo();
        api->SetMember(member.memberId, member.memberToken);
    }
}

void MainUI::ShowFirstPageAndClose()
{
    ChainTrace("page.first-shown");
    // Without a current frame no page is shown, but the screen still closes.
    if (MainFrameUI* frame = MainFrameUI::Current())
        frame->ShowFirstMenuPage();
    Close();
}

void MainUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (IsVisible() && !IsClosing() && event.id == SchoolStomp::kMsgBattery) {
        ShowFirstPageAndClose();
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}
