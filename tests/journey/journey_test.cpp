// The journey: the real program walked through as a person would, with a
// picture and the checks of every screen it reaches, at the window's default
// size (or MORV_JOURNEY_WINDOW), then with MORV_JOURNEY_RESIZE=1 through the
// resize walk without signing in again. The report goes to
// MORV_JOURNEY_REPORT (default build/journey); tools/journey runs every size.
#include "journeychecks.h"
#include "journeyreport.h"
#include "journeysession.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/market/gamecenter.h"
#include "source/shell/programpages.h"
#include "source/shell/customui.h"
#include "source/shell/mainframeui.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
// Deadlines only: a loaded machine waits longer, never fails sooner.
constexpr double kStartSeconds = 120.0;
constexpr double kSignInSeconds = 60.0;
// How long a page is given to fetch and show its data before its picture.
constexpr double kPageSeconds = 2.5;
constexpr double kSubPageSeconds = 1.2;
constexpr double kLiveSeconds = 6.0;
constexpr double kSlideStepSeconds = 0.3;
constexpr double kSlideDeadlineSeconds = 15.0;
// How much longer a page that still says it has no data is given: a loaded
// machine answers later.
constexpr double kDataDeadlineSeconds = 4.0;

struct Size {
    const char* label;
    int width;
    int height;
};

std::string Env(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// The kinds of finding known on a shot before their mend, one
// "run<TAB>shot<TAB>kind" a line: a kind of fault new to a shot fails the test.
// (The details name live figures and names, which differ from run to run.)
std::set<std::string> KnownFindings()
{
    std::set<std::string> known;
    std::ifstream in(MORV_SOURCE_DIR "/tests/journey/known.txt");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            known.insert(line);
    return known;
}

std::string Key(const std::string& run, const std::string& shot, const JourneyFinding& f)
{
    return run + "\t" + shot + "\t" + f.kind;
}

// A weekday's Taiwan time (UTC+8) at hh:mm, today's when today is a weekday
// in Taiwan, else the Friday before: seconds since 1970, UTC.
int64_t TradingDayAt(int hour, int minute)
{
    const int64_t taiwanOffset = 8 * 3600;
    int64_t now = static_cast<int64_t>(time(nullptr)) + taiwanOffset;
    int64_t day = now / 86400;
    // 1970-01-01 was a Thursday: (day + 4) % 7 is 0 on Sundays.
    const int weekday = static_cast<int>((day + 4) % 7);
    if (weekday == 0)
        day -= 2;
    else if (weekday == 6)
        day -= 1;
    return day * 86400 + hour * 3600 + minute * 60 - taiwanOffset;
}

// This process's resident memory in MB (VmRSS), or -1.
double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1.0;
}

std::string SafeName(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            c = '_';
    return name;
}

class Journey : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterProgramPages(); }

    JourneyShot& Shot(const std::string& run, const std::string& name)
    {
        JourneyShot& shot = report->Add(run, TakeShot(session, name, report->PicturePath(run, SafeName(name))));
        std::printf("journey: %s %s %s: %zu findings\n", run.c_str(), name.c_str(), shot.screens.c_str(),
                    shot.findings.size());
        std::fflush(stdout);
        return shot;
    }

    // The School's signal boxes that came up: the first one's picture, then
    // closed the way a person closes them, so the walk goes on.
    void CloseSignalBoxes()
    {
        for (int i = 0; i < 10; ++i) {
            UI* box = session.FindScreen("NotePopupUI");
            if (!box)
                return;
            if (!signalBoxShot) {
                signalBoxShot = true;
                // It slides in; the picture is of where it comes to rest.
                int lastTop = INT_MIN;
                session.RunUntil(
                    [&] {
                        session.Run(kSlideStepSeconds);
                        const Control* panel = JourneySession::Named(box, "BasePanel");
                        const int top = panel ? panel->Top : INT_MIN;
                        const bool still = top == lastTop;
                        lastTop = top;
                        return still;
                    },
                    kSlideDeadlineSeconds);
                Shot(run, "signal-box");
            }
            Control* close = JourneySession::Named(box, "CancelButton");
            if (!close || !close->Visible)
                return;
            session.Click(close);
            session.Frames(3);
        }
    }

    // Turns until the window shows no "no data" text, or the deadline.
    void WaitForData()
    {
        session.RunUntil(
            [&] {
                for (const JourneyFinding& f : TakeShot(session, "", "").findings)
                    if (f.kind == "nodata")
                        return false;
                return true;
            },
            kDataDeadlineSeconds);
    }

    bool SignIn()
    {
        if (!session.RunUntil([&] { return session.FindScreen("LoginUI") != nullptr; }, kStartSeconds))
            return false;
        session.Run(0.5);
        Shot(run, "signin");
        UI* login = session.FindScreen("LoginUI");
        session.Click(JourneySession::Named(login, "PhoneEdit"));
        session.Type("demo01");
        session.Click(JourneySession::Named(login, "CodeEdit"));
        session.Type("secret88");
        session.Click(JourneySession::Named(login, "ConfirmButton"));
        return session.RunUntil(
            [&] { return GameCenter::GetLoginState() == 2 && session.FindScreen("MainFrameUI") != nullptr; },
            kSignInSeconds);
    }

    // The page in view and its visible screens below it.
    std::vector<UI*> PageScreens()
    {
        std::vector<UI*> found;
        CustomUI* page = MainFrameUI::Current() ? MainFrameUI::Current()->GetActivePage() : nullptr;
        for (UI* ui : session.VisibleScreens())
            for (UI* up = ui; up; up = up->GetParent())
                if (up == page) {
                    found.push_back(ui);
                    break;
                }
        return found;
    }

    // The page's own buttons of a row (tabs and sub-pages: "...Button<N>"),
    // as screen class and object name.
    std::vector<std::pair<std::string, std::string>> SubButtons()
    {
        std::vector<std::pair<std::string, std::string>> found;
        for (UI* ui : PageScreens()) {
            const YRProject& project = ui->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const YRObject* object = project.GetObject(i);
                Control* control = object ? object->GetControl() : nullptr;
                const std::string& name = object ? object->GetName() : std::string();
                const size_t digits = name.find_last_not_of("0123456789");
                if (!control || !control->Visible || !control->handlers.onClick || digits == std::string::npos ||
                    digits + 1 == name.size() || name.compare(0, digits + 1, name.substr(0, digits + 1)) != 0 ||
                    name.rfind("Button", digits) != digits - 5)
                    continue;
                found.push_back({ui->GetClassName(), name});
            }
        }
        return found;
    }

    // Clicks each of the page's sub-buttons in turn, a picture after each.
    void WalkSubButtons(const std::string& prefix)
    {
        for (const auto& button : SubButtons()) {
            // A frame shared by several pages (the stock page frame) is walked once.
            if (!visited.insert(run + "|" + button.first + "." + button.second).second)
                continue;
            CloseSignalBoxes();
            Control* control = JourneySession::Named(session.FindScreen(button.first), button.second);
            if (!control || !control->Visible)
                continue;
            session.Click(control);
            session.Run(kSubPageSeconds);
            WaitForData();
            CloseSignalBoxes();
            Shot(run, prefix + "-" + button.first + "." + button.second);
        }
    }

    // Every menu button in turn, a picture of each page it opens.
    void WalkMenus(bool subButtons)
    {
        for (int i = 0; i < MainFrameUI::kMenuButtons; ++i) {
            MainFrameUI* frame = MainFrameUI::Current();
            ASSERT_NE(frame, nullptr);
            CloseSignalBoxes();
            Control* button = frame->GetMenuButton(i);
            if (!button || !button->Visible)
                continue;
            session.Click(button);
            session.Run(kPageSeconds);
            WaitForData();
            CustomUI* page = MainFrameUI::Current() ? MainFrameUI::Current()->GetActivePage() : nullptr;
            char name[64];
            CloseSignalBoxes();
            std::snprintf(name, sizeof name, "menu%02d-%s", i, page ? page->GetClassName() : "none");
            Shot(run, name);
            if (subButtons)
                WalkSubButtons(name);
        }
    }

    // The dialogs a person opens from the watch-list page and the top bar:
    // each by its button, a picture, then Esc (and the close button when Esc
    // left it open).
    void WalkDialogs()
    {
        MainFrameUI* frame = MainFrameUI::Current();
        ASSERT_NE(frame, nullptr);
        session.Click(frame->GetMenuButton(0));
        session.Run(kPageSeconds);
        const char* const openers[] = {"編輯群組", "符號說明", "搜尋", "++", "+"};
        for (const char* opener : openers) {
            CloseSignalBoxes();
            Control* button = session.Captioned(opener);
            if (!button) {
                std::printf("journey: no button %s to click\n", opener);
                continue;
            }
            const std::string before = ScreensNow();
            session.Click(button);
            session.Run(kSubPageSeconds);
            const std::vector<UI*> shown = session.VisibleScreens();
            Shot(run, std::string("dialog-") + (shown.empty() ? "none" : shown.back()->GetClassName()));
            session.Key(kEscape);
            session.Frames(3);
            if (ScreensNow() != before) {
                if (Control* close = session.Captioned("關閉"))
                    session.Click(close);
                else if (Control* cancel = session.Captioned("取消"))
                    session.Click(cancel);
                session.Frames(3);
            }
        }
    }

    std::string ScreensNow() const
    {
        std::string text;
        for (UI* ui : session.VisibleScreens())
            text += std::string(ui->GetClassName()) + "+";
        return text;
    }

    void Walk()
    {
        ASSERT_TRUE(SignIn()) << "the demo account did not sign in";
        std::printf("journey: resident memory after sign-in: %.0f MB\n", ResidentMegabytes());
        session.Run(kPageSeconds);
        CloseSignalBoxes();
        const std::vector<std::string> before = FiguresOf(Shot(run, "signed-in"));
        // During the session the watch list's prices move within seconds.
        session.Run(kLiveSeconds);
        CloseSignalBoxes();
        JourneyShot& later = Shot(run, "signed-in-later");
        if (during && FiguresOf(later) == before)
            later.findings.push_back({"frozen", "the watch list", "no figure changed in a few seconds"});
        WalkMenus(true);
        WalkDialogs();
        std::printf("journey: resident memory after every screen: %.0f MB\n", ResidentMegabytes());
    }

    // Signs out with the top bar's button, as a person leaves.
    void SignOut()
    {
        MainFrameUI* frame = MainFrameUI::Current();
        if (!frame)
            return;
        CloseSignalBoxes();
        session.Click(session.Captioned("登出"));
        session.Run(kPageSeconds);
        if (Control* yes = session.Captioned("確定"))
            session.Click(yes);
        const bool out = session.RunUntil([&] { return session.FindScreen("LoginUI") != nullptr; }, kSignInSeconds);
        session.Run(kPageSeconds);
        Shot(run, "signed-out");
        std::printf("journey: %s; resident memory after sign-out: %.0f MB\n",
                    out ? "signed out" : "still signed in", ResidentMegabytes());
    }

    // Findings not known before: each a line.
    std::string NewFindings() const
    {
        const std::set<std::string> known = KnownFindings();
        std::string out;
        for (const JourneyReport::Entry& e : report->Entries())
            for (const JourneyFinding& f : e.shot.findings)
                if (!known.count(Key(e.run, e.shot.name, f)))
                    out += Key(e.run, e.shot.name, f) + "\t" + f.detail + "    " + f.where + "\n";
        return out;
    }

    JourneySession session;
    std::set<std::string> visited;
    bool signalBoxShot = false;
    // The market is in its session at the time the journey plays.
    bool during = true;
    std::unique_ptr<JourneyReport> report =
        std::make_unique<JourneyReport>(Env("MORV_JOURNEY_REPORT", MORV_BINARY_DIR "/journey"));
    std::string run;
};

TEST_F(Journey, EveryScreen)
{
    // MORV_JOURNEY_WINDOW=WxH opens the window at that size, as an earlier run
    // left it; by default it opens at its default size, 1536x864 on a
    // 1920x1080 screen.
    int wantedWidth = 0, wantedHeight = 0;
    const std::string window = Env("MORV_JOURNEY_WINDOW", "");
    if (!window.empty()) {
        ASSERT_EQ(std::sscanf(window.c_str(), "%dx%d", &wantedWidth, &wantedHeight), 2) << window;
    }
    // MORV_JOURNEY_AT=HH:MM plays that hour of a trading day (Taiwan time);
    // by default 10:30, during the session.
    int hour = 10, minute = 30;
    ASSERT_EQ(std::sscanf(Env("MORV_JOURNEY_AT", "10:30").c_str(), "%d:%d", &hour, &minute), 2);
    session.SetMarketTime(TradingDayAt(hour, minute));
    during = hour * 60 + minute >= 9 * 60 && hour * 60 + minute < 13 * 60 + 30;
    std::string error;
    ASSERT_TRUE(session.Start(1920, 1080, wantedWidth, wantedHeight, error)) << error;
    int width = 0, height = 0;
    session.WindowSize(width, height);
    if (wantedWidth > 0) {
        ASSERT_EQ(width, wantedWidth);
        ASSERT_EQ(height, wantedHeight);
    }
    run = std::to_string(width) + "x" + std::to_string(height);
    Walk();
    if (Env("MORV_JOURNEY_RESIZE", "0") == "1") {
        // The same window resized, without signing in again.
        const Size sizes[] = {{"1280x800", 1280, 800}, {"1920x1080", 1920, 1080}, {"1536x864", 1536, 864}};
        for (const Size& size : sizes) {
            ASSERT_TRUE(session.Resize(size.width, size.height)) << size.label;
            run = std::string("resized-") + size.label;
            session.Run(1.0);
            Shot(run, "after-resize");
            WalkMenus(false);
        }
    }
    SignOut();
    ASSERT_TRUE(report->Write());
    std::printf("journey: report in %s/report.html\n", report->Folder().c_str());
    const std::string fresh = NewFindings();
    EXPECT_TRUE(fresh.empty()) << "findings not known before (run, shot, kind, detail):\n" << fresh;
}

}  // namespace
