// The journey: the real program walked through as a person would, with a
// picture and the checks of every screen it reaches, at the window's default
// size (or MORV_JOURNEY_WINDOW), then with MORV_JOURNEY_RESIZE=1 through the
// resize walk without signing in again. The report goes to
// MORV_JOURNEY_REPORT (default build/journey); tools/journey runs every size.
#include "journeychecks.h"
#include "journeycontrols.h"
#include "journeyreport.h"
#include "journeysession.h"
#include "journeywalk.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "platform/gameform.h"
#include "source/charts/warrantchartframeui.h"
#include "source/dialogs/helpui.h"
#include "source/frame/customui.h"
#include "source/frame/ui_slidectrl.h"
#include "source/frame/pagefactory.h"
#include "source/lists/choicestockframeui.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/poolpageframeui.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/warrantlistui.h"
#include "source/market/gamecenter.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/overview/marketpageframeui.h"
#include "source/overview/toplegalrow.h"
#include "source/overview/toplegalui.h"
#include "source/realtime/warrantrealtimechartui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/programpages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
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
// The stock page frame's pages by index: the K-line page with its five
// prices, the legal persons' page, the chip page, the financial report and
// the warrant list; the circulating shares' page, which no ETF has, and the
// convertible bond's, which only a stock with one has.
constexpr int kKLinePage = 2;
constexpr int kLegalPage = 3;
constexpr int kChipsPage = 6;
constexpr int kHoldersPage = 7;
constexpr int kReportPage = 8;
constexpr int kCirculationPage = 9;
constexpr int kConvertibleBondPage = 15;
constexpr int kWarrantListPage = 19;
// The K-line page's periods, by the number of their buttons.
const char* const kPeriods[] = {"1min", "3min", "5min", "15min", "30min", "60min", "day", "week", "month"};
// How long a click is given to open or close a screen.
constexpr double kOpenSeconds = 10.0;
constexpr double kSlideStepSeconds = 0.3;
constexpr double kSlideDeadlineSeconds = 15.0;
// How much longer a page that still says it has no data is given: a loaded
// machine answers later.
constexpr double kDataDeadlineSeconds = 10.0;
// How long each of the window's requests is given to be answered before a
// picture, and how long it must then ask nothing new: a page asks its next
// step a frame or a few tenths of a second after a reply.
constexpr double kAnswerDeadlineSeconds = 30.0;
// The longest a shot waits for its window's replies; a page that keeps
// asking new things (each answered in time) is pictured then.
constexpr double kWaitSeconds = 45.0;
constexpr double kQuietSeconds = 0.5;
// And for this many turns at least: a loaded machine turns seldom, and a
// page's next request waits for a turn after its timer.
constexpr int kQuietTurns = 4;
// A page shown again whose replies are in and whose view lacks the same
// figures for this long lacks them for good.
constexpr double kUnchangedSeconds = 2.0;
// A wait this long or longer is told in the log: a page that would have been
// pictured before its replies.
constexpr double kSlowAnswerSeconds = 2.0;
// The first page after sign-in: the local services hold data for every stock
// of the watch list, so its 無資料 only ever means the replies are still on
// their way (on a machine running many programs at once, well over ten seconds).
constexpr double kFirstPageDataSeconds = 90.0;
// While a wait looks at the window for what it waits for, it looks no more
// often than this: each look draws a whole frame (in software), and what it
// waits for comes with a reply or a tick, not from one turn to the next.
constexpr double kLookSeconds = 0.2;
// In the test suite's walk a row of buttons is left after this many presses
// in a row that showed no screen the walk had not shown before: its other
// buttons show those screens again with other content (a page's lists, a
// help topic, the stock pages of another frame). The whole walk presses
// every button; a screen that no shot showed is a finding either way.
constexpr int kRepeatedPresses = 2;
// How long the live watch list is given to move a figure before it counts as
// frozen: a loaded machine's market ticks arrive later.
constexpr double kFrozenDeadlineSeconds = 20.0;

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

// Where the walk's time goes, in seconds of wall time: waiting for the
// window's replies and data (before a picture and after the clicks that
// lead to one), looks at the window without a picture, the drawing of the
// pictured frames (with reading and writing their pictures) and their checks.
struct JourneyTimes {
    double waits = 0.0;
    double looks = 0.0;
    int lookCount = 0;
    double pictures = 0.0;
    double checks = 0.0;
    int shots = 0;
    // Clicks and keys with the turns that follow them, the prints of
    // pressed pages (PressPrint) and the School notices pushed and closed.
    double inputs = 0.0;
    double prints = 0.0;
    double notices = 0.0;

    void Print(const char* what, double seconds) const
    {
        std::printf("journey: %s took %.1f s: %d shots; waits %.1f s, %d looks %.1f s, pictures %.1f s, "
                    "checks %.1f s, input %.1f s, prints %.1f s, notices %.1f s, the rest %.1f s\n",
                    what, seconds, shots, waits, lookCount, looks, pictures, checks, inputs, prints, notices,
                    seconds - waits - looks - pictures - checks - inputs - prints - notices);
        std::fflush(stdout);
    }
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Journey : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterProgramPages(); }

    JourneyShot& Shot(const std::string& run, const std::string& name)
    {
        // Earlier shots are checked and done with; this one keeps its texts
        // for a comparison with the next picture.
        report->ForgetTexts();
        const auto asked = std::chrono::steady_clock::now();
        lastAwaited.clear();
        const std::vector<HTTPConnection::LiveRequest> unanswered = WaitForAnswers();
        const double waited = SecondsSince(asked);
        if (waited >= kSlowAnswerSeconds)
            std::printf("journey: %s %s: its replies were in after %.1f s more (the last awaited: %s)\n",
                        run.c_str(), name.c_str(), waited, lastAwaited.c_str());
        // A School notice may have come while the replies were awaited.
        WaitForNoticeToRest();
        times.waits += SecondsSince(asked);
        const std::string png = report->PicturePath(run, SafeName(name));
        JourneyShot taken = TakeShot(session, name, png);
        times.pictures += taken.drawSeconds;
        times.checks += taken.checkSeconds;
        // A notice that came while the picture was drawn is pictured again
        // once it rests, not on its way in from the window's edge.
        if (NoticeSliding()) {
            WaitForNoticeToRest();
            taken = TakeShot(session, name, png);
            times.pictures += taken.drawSeconds;
            times.checks += taken.checkSeconds;
        }
        // A page that still says it has no data, or draws rows without
        // their quotes, is given the time its data needs (WaitForData), then
        // pictured again in the same file: the picture is its own look.
        // A look in between may find the page between two states (a pool's
        // list not yet in, with no stock chosen, so nothing said "no data"):
        // the page is given the rest of that time while its picture still
        // says so.
        auto nodata = [](const JourneyShot& shot) {
            return std::any_of(shot.findings.begin(), shot.findings.end(),
                               [](const JourneyFinding& f) { return f.kind == "nodata"; });
        };
        const auto dataAsked = std::chrono::steady_clock::now();
        while ((nodata(taken) || RowsAwaitingQuotes() > 0) && SecondsSince(dataAsked) < kDataDeadlineSeconds) {
            WaitForData(kDataDeadlineSeconds - SecondsSince(dataAsked));
            taken = TakeShot(session, name, png);
            times.pictures += taken.drawSeconds;
            times.checks += taken.checkSeconds;
        }
        CheckNothingPastNow(taken, ChartSeriesInView(session), TaiwanSecondsNow());
        std::vector<JourneyLabel> labels = CheckBoxesInView(session, taken);
        const std::vector<JourneyLabel> legend = LegendRowsInView(session);
        labels.insert(labels.end(), legend.begin(), legend.end());
        CheckLabelsName(taken, labels);
        // What a person sees of the texts: the picture as it was written.
        if (!taken.png.empty()) {
            const auto started = std::chrono::steady_clock::now();
            DecodedPicture picture;
            if (ReadPngFile(taken.png, picture, false, false))
                CheckTextsReadable(taken, picture);
            times.checks += SecondsSince(started);
        }
        lastShot = taken;
        printKey.clear();
        lastShowedNew = false;
        for (const std::string& screen : ScreensOf(taken))
            lastShowedNew = screensShown.insert(run + "|" + screen).second || lastShowedNew;
        JourneyShot& shot = report->Add(run, taken);
        ++times.shots;
        // A reply that never comes leaves its page as it was when it asked.
        for (const HTTPConnection::LiveRequest& request : unanswered) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "no reply in %d s (this request open %.1f s)",
                          static_cast<int>(kAnswerDeadlineSeconds), request.seconds);
            shot.findings.push_back({"unanswered", PathOf(request.url), detail});
        }
        std::printf("journey: %s %s %s: %zu findings (in %.2f s: waited %.2f, drew %.2f, checked %.2f)\n",
                    run.c_str(), name.c_str(), shot.screens.c_str(), shot.findings.size(), SecondsSince(asked),
                    waited, shot.drawSeconds, shot.checkSeconds);
        std::fflush(stdout);
        return shot;
    }

    // Whether a School notice is on its way in (or not yet started).
    bool NoticeSliding()
    {
        auto* box = dynamic_cast<CustomUI*>(session.FindScreen("NotePopupUI"));
        if (!box)
            return false;
        if (box->GetSlideCtrl()->GetRunningSpeed() != 0.0f)
            return true;
        const Control* panel = JourneySession::Named(box, "BasePanel");
        int width = 0, height = 0;
        session.WindowSize(width, height);
        return panel && (panel->Left < 0 || panel->Top < 0 || panel->Left + panel->Width > width ||
                         panel->Top + panel->Height > height);
    }

    // A School notice that is sliding in is pictured where it comes to rest,
    // not half beyond the window's edge.
    void WaitForNoticeToRest()
    {
        UI* box = session.FindScreen("NotePopupUI");
        if (!box)
            return;
        int lastLeft = INT_MIN, lastTop = INT_MIN;
        session.RunUntil(
            [&] {
                session.Run(kSlideStepSeconds);
                const Control* panel = JourneySession::Named(box, "BasePanel");
                if (!panel)
                    return true;
                // It comes in from the window's edge and rests inside it; a box
                // that has not started moving yet is not at rest.
                int width = 0, height = 0;
                session.WindowSize(width, height);
                const int left = panel->Left, top = panel->Top;
                const bool inside =
                    left >= 0 && top >= 0 && left + panel->Width <= width && top + panel->Height <= height;
                const bool still = left == lastLeft && top == lastTop && inside;
                lastLeft = left;
                lastTop = top;
                return still;
            },
            kSlideDeadlineSeconds);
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
                // A box that comes up while the page under it still loads is
                // pictured once the page has its data, as every page is.
                WaitForData();
                // It slides in; the picture (Shot) is of where it comes to rest.
                Shot(run, "signal-box");
            }
            Control* close = JourneySession::Named(box, "CancelButton");
            if (!close || !close->Visible)
                return;
            session.Click(close);
            session.Frames(3);
        }
    }

    // A School notice pushed to the member's topic the way the services push
    // one, while the page is in use: pictured where it comes to rest, with
    // each control it lies over ("covers"), then closed as a person closes it.
    void NoticeArrives(const std::string& name)
    {
        const auto started = std::chrono::steady_clock::now();
        const JourneyTimes was = times;
        const double inputsWere = session.InputSeconds();
        NoticeArrivesTimed(name);
        times.notices += SecondsSince(started) - (times.waits - was.waits) - (times.pictures - was.pictures) -
                         (times.checks - was.checks) - (session.InputSeconds() - inputsWere);
    }

    // NoticeArrives without its count of time.
    void NoticeArrivesTimed(const std::string& name)
    {
        const std::string member = GameCenter::GetMemberInfo().memberId;
        if (member.empty() || session.FindScreen("NotePopupUI"))
            return;
        tm now{};
        TimeUtil::NowTaiwan(now);
        char message[512];
        std::snprintf(message, sizeof message,
                      "{\"subscribed\": true, \"message\": {\"destination\": \"/topic/PCPusher.%s\", "
                      "\"body\": \"[{\\\"id\\\": \\\"walk%d\\\", \\\"type\\\": \\\"1\\\", "
                      "\\\"content\\\": \\\"1101 進入多方訊號池（%02d:%02d）\\\", "
                      "\\\"time\\\": \\\"%02d:%02d:%02d\\\"}]\"}}",
                      member.c_str(), ++noticesSent, now.tm_hour, now.tm_min, now.tm_hour, now.tm_min, now.tm_sec);
        std::string reply;
        if (session.Services().Control("POST", "feed/send", message, reply) != 200 ||
            reply.find("\"connections\": []") != std::string::npos) {
            std::printf("journey: no feed took the notice for %s: %s\n", name.c_str(), reply.c_str());
            return;
        }
        if (!session.RunUntil([&] { return session.FindScreen("NotePopupUI") != nullptr; }, kOpenSeconds)) {
            Shot(run, name + "-notice").findings.push_back({"stuck", "a notice pushed to the member did not show", ""});
            return;
        }
        JourneyShot& shot = Shot(run, name + "-notice");
        CheckNothingCovers(shot, ArrivedBoxesInView(session), ControlsUnderBoxes(session));
        UI* box = session.FindScreen("NotePopupUI");
        if (Control* close = JourneySession::Named(box, "CancelButton"); close && close->Visible)
            session.Click(close);
        session.RunUntil([&] { return !session.FindScreen("NotePopupUI"); }, kOpenSeconds);
    }

    // The services' market stands still (held) or runs on from where it stood:
    // what the window shows before and after a step then differs only by
    // what the step did. While the market's clock is held every reply and
    // every feed of the services stands at the held moment (a page that
    // subscribes meanwhile gets that moment's messages, nothing more comes),
    // so the window may ask for anything without a tick moving a figure.
    void HoldMarket(bool held)
    {
        std::string reply;
        if (held) {
            tm now{};
            TimeUtil::NowTaiwan(now);
            char body[96];
            std::snprintf(body, sizeof body, "{\"now\": \"%04d/%02d/%02d %02d:%02d:%02d\", \"held\": true}",
                          now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
            heldAt = body;
            if (session.Services().Control("POST", "market/clock", body, reply) != 200)
                std::printf("journey: the market's clock did not stand still: %s\n", reply.c_str());
            return;
        }
        std::string runOn = heldAt;
        const size_t flag = runOn.find("true");
        if (flag != std::string::npos)
            runOn.replace(flag, 4, "false");
        if (session.Services().Control("POST", "market/clock", runOn, reply) != 200)
            std::printf("journey: the market's clock did not run on: %s\n", reply.c_str());
    }

    // The screens of the program's registry that no shot of this run showed,
    // each a finding ("unwalked") of its own entry in the report.
    void ReportScreensNotShown()
    {
        std::set<std::string> shown;
        for (const JourneyReport::Entry& e : report->Entries())
            if (e.run == run)
                for (const std::string& name : ScreensOf(e.shot))
                    shown.insert(name);
        for (const std::string& name : ScreensNotShown(PageFactory::RegisteredNames(), shown)) {
            JourneyShot entry;
            entry.name = "unwalked-" + name;
            entry.findings.push_back({"unwalked", name + " was never on screen at " + run, ""});
            report->Add(run, entry);
            std::printf("journey: %s: %s was never on screen\n", run.c_str(), name.c_str());
        }
    }

    // The window as it looks now, without a picture: its texts and the
    // findings they show.
    JourneyShot Probe()
    {
        const auto start = std::chrono::steady_clock::now();
        JourneyShot look = TakeShot(session, "", "");
        times.looks += SecondsSince(start);
        ++times.lookCount;
        return look;
    }

    // Turns until ready() holds or the deadline passes, asking ready() (which
    // looks at the window) at most every kLookSeconds; answers ready().
    bool LookUntil(const std::function<bool()>& ready, double deadline)
    {
        std::chrono::steady_clock::time_point looked{};
        return session.RunUntil(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                if (now - looked < std::chrono::duration<double>(kLookSeconds))
                    return false;
                looked = now;
                return ready();
            },
            deadline);
    }

    // After a click: turns until the window has its replies (WaitForAnswers).
    void AwaitReplies()
    {
        const auto start = std::chrono::steady_clock::now();
        WaitForAnswers();
        times.waits += SecondsSince(start);
    }

    // After a click that shows a page: its replies, then its data on show
    // (WaitForData, with that deadline).
    void Settle(double dataDeadline = kDataDeadlineSeconds)
    {
        AwaitReplies();
        WaitForData(dataDeadline);
    }

    // Turns until the window in use has its replies: until each request it
    // has open asks what was answered since the wait began (the same address
    // and body or form), for a moment (kQuietSeconds). A page that asks the same
    // again and again, as a list refreshing its quotes does, is waited for
    // once, not until it happens to pause. Gives up after kWaitSeconds and
    // answers the requests then open for kAnswerDeadlineSeconds or more
    // that were never answered.
    std::vector<HTTPConnection::LiveRequest> WaitForAnswers()
    {
        using Clock = std::chrono::steady_clock;
        std::map<uint64_t, std::string> open;
        std::set<std::string> answered;
        Clock::time_point settledSince{};
        bool settled = false;
        auto waiting = [&](const std::vector<HTTPConnection::LiveRequest>& live) {
            std::set<uint64_t> listed;
            for (const HTTPConnection::LiveRequest& request : live)
                listed.insert(request.number);
            // A request no longer listed has had its reply handed on (or was
            // called off, which asks for nothing more either).
            for (auto it = open.begin(); it != open.end();) {
                if (listed.count(it->first)) {
                    ++it;
                } else {
                    answered.insert(it->second);
                    it = open.erase(it);
                }
            }
            std::vector<HTTPConnection::LiveRequest> unanswered;
            for (const HTTPConnection::LiveRequest& request : live) {
                const std::string asked = request.url + '\n' + std::to_string(request.asked);
                open.emplace(request.number, asked);
                if (!answered.count(asked))
                    unanswered.push_back(request);
            }
            return unanswered;
        };
        int settledTurns = 0;
        session.RunUntil(
            [&] {
                const std::vector<HTTPConnection::LiveRequest> live = session.PendingRequests();
                const std::vector<HTTPConnection::LiveRequest> unanswered = waiting(live);
                if (!unanswered.empty()) {
                    lastAwaited = PathOf(unanswered.front().url);
                    if (settled)
                        lateAsks.push_back({std::chrono::duration<double>(Clock::now() - settledSince).count(),
                                            lastAwaited});
                    settled = false;
                    return false;
                }
                if (!settled) {
                    settled = true;
                    settledSince = Clock::now();
                    settledTurns = 0;
                    // Nothing asked since an earlier wait settled: that quiet counts.
                    if (live.empty() && session.TurnsWithoutRequests() > 0) {
                        settledSince -= std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(session.SecondsWithoutRequests()));
                        settledTurns = session.TurnsWithoutRequests();
                    }
                } else {
                    ++settledTurns;
                }
                return Clock::now() - settledSince >= std::chrono::duration<double>(kQuietSeconds) &&
                       settledTurns >= kQuietTurns;
            },
            kWaitSeconds);
        std::vector<HTTPConnection::LiveRequest> late;
        if (!settled)
            for (const HTTPConnection::LiveRequest& request : waiting(session.PendingRequests()))
                if (request.seconds >= kAnswerDeadlineSeconds)
                    late.push_back(request);
        return late;
    }

    // An address without its scheme and host, for the findings (the services'
    // port differs from run to run).
    static std::string PathOf(const std::string& url)
    {
        const size_t scheme = url.find("://");
        const size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        return path == std::string::npos ? url : url.substr(path);
    }

    // Turns until the window shows no "no data" text and the ranking boards
    // on show have the quote of every row they draw, or the deadline.
    void WaitForData(double deadline = kDataDeadlineSeconds)
    {
        const auto start = std::chrono::steady_clock::now();
        const double looked = times.looks;
        LookUntil(
            [&] {
                if (RowsAwaitingQuotes() > 0)
                    return false;
                for (const JourneyFinding& f : Probe().findings)
                    if (f.kind == "nodata")
                        return false;
                return true;
            },
            deadline);
        times.waits += SecondsSince(start) - (times.looks - looked);
    }

    // Rows on show that are drawn but have no quote yet, live or last known:
    // the institutional ranking boards' (their change cell is empty) and the
    // stock lists' beside the pages (the picking, industry and broker pages
    // among them), which draw a row with no quote as "0 張(0)" with a blank
    // chart until the stock feed's first quote of it comes.
    int RowsAwaitingQuotes() const
    {
        int waiting = 0;
        for (UI* ui : session.VisibleScreens()) {
            if (auto* boards = dynamic_cast<TopLegalUI*>(ui))
                for (int b = 0; b < TopLegalUI::kBoards; ++b)
                    for (const TopLegalRow& row : boards->GetRows(b))
                        waiting += row.drawn && !row.HasQuote() ? 1 : 0;
            if (auto* list = dynamic_cast<CustomViewStockUI*>(ui))
                for (const std::unique_ptr<StockInfo>& row : list->GetRows())
                    waiting += row->shown && row->drawn && !row->refreshed ? 1 : 0;
        }
        return waiting;
    }

    // The visible screens now, for telling which one a click opened.
    std::set<UI*> ScreenSet() const
    {
        const std::vector<UI*> shown = session.VisibleScreens();
        return std::set<UI*>(shown.begin(), shown.end());
    }

    // The first visible screen that was not in before, or null. A School
    // signal box comes by itself whenever a signal arrives: it is never the
    // screen a click opened, nor one a close leaves behind.
    UI* NewScreen(const std::set<UI*>& before) const
    {
        for (UI* ui : session.VisibleScreens())
            if (!before.count(ui) && std::strcmp(ui->GetClassName(), "NotePopupUI") != 0)
                return ui;
        return nullptr;
    }

    // Opens a screen with a person's click on opener, pictures it as
    // "<prefix>-<its class>", then closes it the way the screen offers: its
    // own button closeName (or Esc when there is none or it is empty). Closed
    // is when no screen is on show that was not before (and the screen of
    // class backTo is on show again). A screen that did not open, or stays
    // open, is a finding of the shot ("stuck"); answers the class of the
    // screen opened ("" when none).
    std::string OpenAndClose(Control* opener, const std::string& prefix, const char* closeName,
                             const char* backTo = nullptr)
    {
        if (!opener || !opener->Visible) {
            std::printf("journey: nothing to click for %s\n", prefix.c_str());
            return std::string();
        }
        const std::set<UI*> before = ScreenSet();
        session.Click(opener);
        UI* opened = nullptr;
        session.RunUntil([&] { return (opened = NewScreen(before)) != nullptr; }, kOpenSeconds);
        AwaitReplies();
        opened = NewScreen(before);
        const std::string name = opened ? opened->GetClassName() : std::string();
        JourneyShot& shot = Shot(run, prefix + "-" + (opened ? name : std::string("none")));
        if (!opened) {
            shot.findings.push_back({"stuck", prefix + ": the click opened no screen", ""});
            return std::string();
        }
        Control* close = closeName && *closeName ? JourneySession::Named(opened, closeName) : nullptr;
        if (close && close->Visible)
            session.Click(close);
        else
            session.Key(kEscape);
        const bool closed = session.RunUntil(
            [&] {
                return !NewScreen(before) && !ScreenSet().count(opened) && (!backTo || session.FindScreen(backTo));
            },
            kOpenSeconds);
        if (!closed)
            shot.findings.push_back(
                {"stuck", name + " did not close with " + (close ? closeName : "Esc"), ScreensNow()});
        session.Frames(3);
        return name;
    }

    // What a person sees before signing in: the agreement (refused, then
    // accepted to reach the registration form), the password reset and the
    // service mail, each closed with its own button, and the clipboard menu
    // of the account field.
    void WalkBeforeSignIn()
    {
        auto login = [&](const char* name) { return JourneySession::Named(session.FindScreen("LoginUI"), name); };
        OpenAndClose(login("RegisterButton"), "signin", "CancelButton", "LoginUI");
        // Agreed: the agreement gives way to the registration form.
        if (Control* opener = login("RegisterButton")) {
            session.Click(opener);
            session.RunUntil([&] { return session.FindScreen("EULA_UI") != nullptr; }, kOpenSeconds);
            OpenAndClose(JourneySession::Named(session.FindScreen("EULA_UI"), "OkButton"), "signin-agreed",
                         "CancelButton", "LoginUI");
            session.RunUntil([&] { return session.FindScreen("LoginUI") != nullptr; }, kOpenSeconds);
        }
        OpenAndClose(login("ResetButton"), "signin", "CancelButton", "LoginUI");
        OpenAndClose(login("ServiceButton"), "signin", "CancelButton", "LoginUI");
        // Some text to choose from, then the right button on it.
        if (Control* account = login("PhoneEdit")) {
            session.Click(account);
            session.Type("demo01");
            ClipboardMenu(account, "signin");
            session.Click(login("ClearButton0"));
        }
        if (!session.FindScreen("LoginUI"))
            std::printf("journey: the sign-in screen did not come back\n");
    }

    // The clipboard menu of an edit field, opened with the right button and
    // closed with a click beside it.
    void ClipboardMenu(Control* edit, const std::string& prefix)
    {
        session.ClickAt(edit->Left + edit->Width / 2, edit->Top + edit->Height / 2, 1);
        UI* menu = nullptr;
        session.RunUntil([&] { return (menu = session.FindScreen("ClipboardMenuUI")) != nullptr; }, kOpenSeconds);
        JourneyShot& shot = Shot(run, prefix + "-ClipboardMenuUI");
        if (!menu) {
            shot.findings.push_back({"stuck", prefix + ": the right button opened no clipboard menu", ""});
            return;
        }
        // Beside the menu, away from its buttons.
        int width = 0, height = 0;
        session.WindowSize(width, height);
        session.ClickAt(4, height - 4);
        if (!session.RunUntil([&] { return !session.FindScreen("ClipboardMenuUI"); }, kOpenSeconds))
            shot.findings.push_back({"stuck", "ClipboardMenuUI did not close with a click beside it", ScreensNow()});
        session.Frames(3);
    }

    bool SignIn()
    {
        return session.SignInDemo(kStartSeconds, kSignInSeconds, [&] {
            Shot(run, "signin");
            WalkBeforeSignIn();
        });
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

    // Pages whose rows of buttons act on the release of a press: the
    // industry page's classification, period and sort rows, the
    // stock-picking page's lists and the settings' pages. (The pool page's
    // rows show by its mode: WalkPoolModes walks them.)
    static bool WalksReleased(const char* page)
    {
        for (const char* name : {"IndustryPageframeUI", "ChoiceStockFrameUI", "SettingPageframeUI"})
            if (std::strcmp(page, name) == 0)
                return true;
        return false;
    }

    // The page's own buttons of a row (tabs and sub-pages: "...Button<N>"),
    // as screen class and object name: those that answer a click, and on the
    // pages of WalksReleased also those that act on the release of a press.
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
                const bool released = control && control->handlers.onMouseUp && WalksReleased(ui->GetClassName());
                if (!control || !control->Visible || !(control->handlers.onClick || released) ||
                    digits == std::string::npos ||
                    digits + 1 == name.size() || name.compare(0, digits + 1, name.substr(0, digits + 1)) != 0 ||
                    name.rfind("Button", digits) != digits - 5)
                    continue;
                found.push_back({ui->GetClassName(), name});
            }
        }
        return found;
    }

    // The market's clock stands still (held) or runs on again from the
    // program's time: presses are compared with the market at rest, so that
    // a figure a tick moved is not taken for one the press changed, while
    // every page still gets its data (the feeds serve each new subscription
    // the held moment's messages, see HoldMarket). Also after the close:
    // the night session's futures trade from 15:00.
    void HoldClock(bool held)
    {
        const time_t taiwan = static_cast<time_t>(Clock::UtcSeconds() + 8 * 3600);
        tm fields{};
        gmtime_r(&taiwan, &fields);
        char now[32];
        std::strftime(now, sizeof now, "%Y/%m/%d %H:%M:%S", &fields);
        std::string reply;
        if (session.Services().Control("POST", "market/clock",
                                       std::string("{\"now\": \"") + now + "\", \"held\": " +
                                           (held ? "true" : "false") + "}",
                                       reply) != 200)
            std::printf("journey: the market's clock did not take %s: %s\n", now, reply.c_str());
    }

    // A row's name: the button's name without its number ("FuncButton").
    static std::string RowOf(const std::string& name)
    {
        return name.substr(0, name.find_last_not_of("0123456789") + 1);
    }

    // What a shot draws on the page on show (the window when no page
    // shows), apart from the buttons of the row: its texts and its picture.
    std::string PressPrint(const JourneyShot& shot, const std::string& screen, const std::string& row)
    {
        const std::string key = shot.png + "|" + screen + "|" + row;
        if (key == printKey)
            return print;
        ShapeRect area(0, 0, shot.width, shot.height);
        if (CustomUI* page = MainFrameUI::Current() ? MainFrameUI::Current()->GetActivePage() : nullptr) {
            const Point at = page->GetPosition();
            const Point size = page->GetClientSize();
            area = ShapeRect(at.x, at.y, at.x + size.x, at.y + size.y);
        }
        std::vector<ShapeRect> skip;
        if (UI* ui = session.FindScreen(screen)) {
            const YRProject& project = ui->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const YRObject* object = project.GetObject(i);
                const Control* control = object ? object->GetControl() : nullptr;
                if (control && RowOf(object->GetName()) == row && object->GetName() != row + "Panel")
                    skip.emplace_back(control->Left, control->Top, control->Left + control->Width,
                                      control->Top + control->Height);
            }
        }
        const auto started = std::chrono::steady_clock::now();
        DecodedPicture picture;
        const bool read = !shot.png.empty() && ReadPngFile(shot.png, picture, false, false);
        printKey = key;
        print = DrawnFingerprint(shot, area, skip, read ? &picture : nullptr);
        times.prints += SecondsSince(started);
        return print;
    }

    // A press of the button (screen class and object name) with a person's
    // click, then its picture as name: "inert" when it changed nothing on
    // the page, "twin" when it drew what another button of its row drew
    // (presses holds the walk's presses so far).
    JourneyShot& Press(const std::string& screen, const std::string& button, const std::string& name,
                       std::vector<JourneyPress>& presses)
    {
        Control* control = JourneySession::Named(session.FindScreen(screen), button);
        const auto* asButton = dynamic_cast<const Button*>(control);
        JourneyPress press{screen + "." + RowOf(button), button, PressPrint(lastShot, screen, RowOf(button)), "",
                           asButton && asButton->Down};
        session.Click(control);
        AwaitReplies();
        AwaitPickedRows();
        CloseSignalBoxes();
        JourneyShot& shot = Shot(run, name);
        press.after = PressPrint(lastShot, screen, RowOf(button));
        CheckPress(shot, press, presses);
        presses.push_back(press);
        return shot;
    }

    // A stock-picking list comes over the School feed, not as a reply: a tab
    // of the picking page is pictured once its list has rows (or after
    // kOpenSeconds, for a list that has none), not while the list is still
    // empty and draws what every empty list draws.
    void AwaitPickedRows()
    {
        auto* picking = dynamic_cast<ChoiceStockFrameUI*>(session.FindScreen("ChoiceStockFrameUI"));
        ViewPageframeUI* frame = picking ? picking->GetPageFrame() : nullptr;
        if (!frame || !frame->IsVisible())
            return;
        const auto start = std::chrono::steady_clock::now();
        session.RunUntil(
            [&] {
                auto* list = dynamic_cast<CustomViewStockUI*>(frame->GetListView());
                return !frame->IsVisible() || !list || !list->GetRows().empty();
            },
            kOpenSeconds);
        times.waits += SecondsSince(start);
    }

    // Whether the test suite's walk leaves the rest of the row (kRepeatedPresses).
    bool RowWalked(const std::string& row)
    {
        if (whole || repeatedPresses[row] < kRepeatedPresses)
            return false;
        if (rowsLeft.insert(row).second)
            std::printf("journey: %s: %d presses showed the screens of an earlier one; the rest of the row is left\n",
                        row.c_str(), kRepeatedPresses);
        return true;
    }

    // A press of the row, pictured last: a repeat when that shot showed no
    // screen new to the walk.
    void RowPressed(const std::string& row)
    {
        repeatedPresses[row] = lastShowedNew ? 0 : repeatedPresses[row] + 1;
    }

    // Clicks each of the page's sub-buttons in turn, a picture after each.
    void WalkSubButtons(const std::string& prefix)
    {
        std::vector<JourneyPress> presses;
        for (const auto& button : SubButtons()) {
            // A frame shared by several pages (the stock page frame) is walked once.
            if (!visited.insert(run + "|" + button.first + "." + button.second).second)
                continue;
            const std::string row = run + "|" + button.first + "." + RowOf(button.second);
            if (RowWalked(row))
                continue;
            CloseSignalBoxes();
            Control* control = JourneySession::Named(session.FindScreen(button.first), button.second);
            if (!control || !control->Visible)
                continue;
            Press(button.first, button.second, prefix + "-" + button.first + "." + button.second, presses);
            RowPressed(row);
        }
    }

    // A page the walk left, as it was then: shown again (show) once the walk
    // has walked the page after it (named next), and checked
    // (CheckShownAgain) as "back-<name>".
    struct LeftPage {
        std::string name;
        JourneyShot view;
        std::function<bool()> show;
        // The page's area in the window: its figures, not the top bar's
        // index or a neighbour's list, are the page's own.
        std::function<ShapeRect()> area;
    };

    // The texts of a shot whose box's centre lies in area.
    static std::vector<ShapeDisplay::DrawnText> TextsIn(const JourneyShot& shot, const ShapeRect& area)
    {
        std::vector<ShapeDisplay::DrawnText> inside;
        for (const ShapeDisplay::DrawnText& t : shot.texts) {
            const int x = (t.box.left + t.box.right) / 2, y = (t.box.top + t.box.bottom) / 2;
            if (x >= area.left && x < area.right && y >= area.top && y < area.bottom)
                inside.push_back(t);
        }
        return inside;
    }

    // The main frame's page on show, in window coordinates.
    static ShapeRect MenuPageArea()
    {
        CustomUI* page = MainFrameUI::Current() ? MainFrameUI::Current()->GetActivePage() : nullptr;
        if (!page)
            return ShapeRect();
        const Point at = page->GetPosition();
        const Point size = page->GetClientSize();
        return ShapeRect(at.x, at.y, at.x + size.x, at.y + size.y);
    }

    // The stock page frame's page area.
    ShapeRect StockPageArea() const
    {
        ViewPageframeUI* frame = StockFrame();
        return frame ? frame->GetPageAreaRect() : ShapeRect();
    }

    // The page on show, at rest, as the walk leaves it for the next one
    // (named name, shown again with show); and the one left before it shown
    // again, now that the walk has been elsewhere. The walk comes back to
    // the page after: each page is left for its neighbours and shown again.
    void LeavePage(std::optional<LeftPage>& left, const std::string& name, const std::function<bool()>& show,
                   const std::function<ShapeRect()>& area)
    {
        Settle();
        CloseSignalBoxes();
        LeftPage page{name, Probe(), show, area};
        page.view.texts = TextsIn(page.view, area());
        ShowLeftAgain(left, name);
        left = std::move(page);
    }

    void ShowLeftAgain(std::optional<LeftPage>& left, const std::string& after)
    {
        if (left && left->show()) {
            AwaitReplies();
            CloseSignalBoxes();
            CheckShownAgain("back-" + left->name, "after " + after + " and back", left->view, left->area);
        }
        left.reset();
    }

    // Every menu button in turn, a picture of each page it opens; each page
    // is shown again after the next one (LeavePage).
    void WalkMenus(bool subButtons)
    {
        std::optional<LeftPage> left;
        std::string shownAgain;
        for (int i = 0; i < MainFrameUI::kMenuButtons; ++i) {
            MainFrameUI* frame = MainFrameUI::Current();
            ASSERT_NE(frame, nullptr);
            CloseSignalBoxes();
            Control* button = frame->GetMenuButton(i);
            if (!button || !button->Visible)
                continue;
            session.Click(button);
            AwaitReplies();
            CustomUI* page = MainFrameUI::Current() ? MainFrameUI::Current()->GetActivePage() : nullptr;
            char name[64];
            CloseSignalBoxes();
            std::snprintf(name, sizeof name, "menu%02d-%s", i, page ? page->GetClassName() : "none");
            Shot(run, name);
            NoticeArrives(name);
            if (subButtons) {
                WalkSubButtons(name);
                WalkPoolModes(name);
                WalkHelpTopics(name);
                WalkListModes(name);
            }
            // The page before this one shows again now.
            const std::string before = left ? left->name : std::string();
            LeavePage(left, name, [this, i] { return ClickMenu(i); }, MenuPageArea);
            shownAgain = before;
        }
        // The last page, left for the one before it.
        ShowLeftAgain(left, shownAgain);
    }

    // The menu button of that number clicked, when it shows.
    bool ClickMenu(int i)
    {
        MainFrameUI* frame = MainFrameUI::Current();
        Control* button = frame ? frame->GetMenuButton(i) : nullptr;
        if (!button || !button->Visible)
            return false;
        CloseSignalBoxes();
        session.Click(button);
        return true;
    }

    // The watch list's modes (its rows as 精簡, 訊號 and 籌碼 draw them), a
    // picture of each, then its first mode again.
    void WalkListModes(const std::string& prefix)
    {
        if (prefix.rfind("menu00-", 0) != 0)
            return;
        UI* list = session.FindScreen("ViewStockUI");
        std::vector<JourneyPress> presses;
        for (int mode : {1, 2, 3, 0}) {
            Control* button = JourneySession::Named(list, "ModeButton" + std::to_string(mode));
            if (!button || !button->Visible)
                continue;
            CloseSignalBoxes();
            Press("ViewStockUI", "ModeButton" + std::to_string(mode),
                  prefix + "-list-ModeButton" + std::to_string(mode), presses);
        }
        // The volume-peak line of the rows' charts, off and on again.
        Control* peak = JourneySession::Named(list, "VPButton");
        if (peak && peak->Visible) {
            CloseSignalBoxes();
            Press("ViewStockUI", "VPButton", prefix + "-list-VPButton", presses);
            session.Click(peak);
            session.Frames(3);
        }
    }

    // The pool page's modes, each with every pool of its row (a mode shows
    // the pool of the time of day first), then the short side of the last
    // one and back: a picture of each.
    void WalkPoolModes(const std::string& prefix)
    {
        auto* pools = dynamic_cast<PoolPageFrameUI*>(session.FindScreen("PoolPageFrameUI"));
        if (!pools)
            return;
        auto pick = [&](Control* button, const std::string& name) {
            CloseSignalBoxes();
            if (!button || !button->Visible)
                return;
            session.Click(button);
            AwaitReplies();
            CloseSignalBoxes();
            JourneyShot& shot = Shot(run, prefix + "-" + name);
            // A pool of an hour still to come holds no stock yet: its 無資料
            // is the truth, not a reply still on its way.
            int start = 0, end = 0;
            const auto* pool = dynamic_cast<const Button*>(button);
            tm now{};
            TimeUtil::NowTaiwan(now);
            if (pool && PoolPageFrameUI::ParseRange(pool->Hint, start, end) &&
                start > now.tm_hour * 100 + now.tm_min)
                ForgiveEmptyList(shot, pools->GetPageFrame());
        };
        // The layout's names of the modes' rows, by mode.
        const char* const rows[] = {"RobotV5Button", "RobotButton", "HistoryButton"};
        for (int mode = 0; mode < 3; ++mode) {
            const std::string modeName = "ModeButton" + std::to_string(mode + 1);
            pick(pools->GetModeButton(mode), modeName);
            const std::vector<Button*>& group = pools->GetGroup(mode);
            const int first = pools->ChosenIndex(mode);
            const std::string row = run + "|PoolPageFrameUI." + rows[mode];
            for (int i = 0; i < static_cast<int>(group.size()); ++i)
                if (i != first && !RowWalked(row)) {
                    pick(group[i], modeName + "-" + rows[mode] + std::to_string(i + 1));
                    RowPressed(row);
                }
        }
        pick(pools->GetSideButton(true), "ShortButton");
        pick(pools->GetSideButton(false), "LongButton");
    }

    // A page frame's stock list that truly has no stock: the 無資料 drawn
    // in it is no finding of the shot.
    static void ForgiveEmptyList(JourneyShot& shot, ViewPageframeUI* frame)
    {
        const auto* stocks = dynamic_cast<CustomViewStockUI*>(frame ? frame->GetListView() : nullptr);
        const Control* label = stocks ? stocks->GetNoDataLabel() : nullptr;
        if (!label || !label->Visible || !stocks->GetRows().empty())
            return;
        for (const ShapeDisplay::DrawnText& text : shot.texts) {
            const int x = (text.box.left + text.box.right) / 2, y = (text.box.top + text.box.bottom) / 2;
            if (x < label->Left || x >= label->Left + label->Width || y < label->Top || y >= label->Top + label->Height)
                continue;
            const auto found = std::find_if(shot.findings.begin(), shot.findings.end(), [&](const JourneyFinding& f) {
                return f.kind == "nodata" && f.detail == text.text;
            });
            if (found != shot.findings.end())
                shot.findings.erase(found);
        }
    }

    // The settings' help page, each of its topics chosen in its list with
    // a press on its row, then the settings page again.
    void WalkHelpTopics(const std::string& prefix)
    {
        UI* settings = session.FindScreen("SettingPageframeUI");
        Control* helpTab = JourneySession::Named(settings, "FuncButton2");
        if (!helpTab || !helpTab->Visible)
            return;
        CloseSignalBoxes();
        session.Click(helpTab);
        AwaitReplies();
        auto* help = dynamic_cast<HelpUI*>(session.FindScreen("HelpUI"));
        Control* list = JourneySession::Named(help, "ItemPanel");
        if (!help || !list) {
            std::printf("journey: the help tab showed no topic list (%s)\n", ScreensNow().c_str());
            return;
        }
        const std::vector<HelpUI::HelpItem>& items = help->GetItems();
        const int row = items.size() > 1 ? items[1].top - items[0].top : list->Height;
        const std::string topics = run + "|HelpUI.ItemPanel";
        for (size_t i = 0; i < items.size() && !RowWalked(topics); ++i) {
            CloseSignalBoxes();
            session.ClickAt(list->Left + list->Width / 2, list->Top + items[i].top + row / 2);
            AwaitReplies();
            JourneyShot& shot = Shot(run, prefix + "-help" + std::to_string(i + 1));
            if (help->GetSelected() != static_cast<int>(i))
                shot.findings.push_back({"stuck", "a press on help topic " + std::to_string(i + 1) +
                                                      " did not choose it",
                                         "chosen " + std::to_string(help->GetSelected() + 1)});
            RowPressed(topics);
        }
        if (Control* settingsTab = JourneySession::Named(settings, "FuncButton0")) {
            session.Click(settingsTab);
            session.Frames(3);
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
        AwaitReplies();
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
            AwaitReplies();
            // A School notice that came meanwhile is closed first, as a person
            // closes it: Esc and 關閉 are meant for the dialog.
            CloseSignalBoxes();
            const std::vector<UI*> shown = session.VisibleScreens();
            Shot(run, std::string("dialog-") + (shown.empty() ? "none" : shown.back()->GetClassName()));
            session.Key(kEscape);
            session.Frames(3);
            // A notice can come at any moment, also between the picture and
            // the Esc, and take the Esc or the 關閉 meant for the dialog: it is
            // closed each time before the dialog's own buttons are tried, until
            // the page is as it was before the dialog.
            for (int tries = 0; tries < 4 && ScreensNow() != before; ++tries) {
                CloseSignalBoxes();
                if (ScreensNow() == before)
                    break;
                if (Control* close = session.Captioned("關閉"))
                    session.Click(close);
                else if (Control* cancel = session.Captioned("取消"))
                    session.Click(cancel);
                else
                    session.Key(kEscape);
                session.Frames(3);
            }
        }
    }

    // The stock page frame on show (the one with page buttons), or null.
    ViewPageframeUI* StockFrame() const
    {
        for (UI* ui : session.VisibleScreens())
            if (auto* frame = dynamic_cast<ViewPageframeUI*>(ui))
                if (frame->GetPageButtonCount() > 0)
                    return frame;
        return nullptr;
    }

    // The top bar's search dialog, opened with its button; null (and a
    // line in the log) when it did not open.
    UI* OpenSearch()
    {
        CloseSignalBoxes();
        Control* search = session.Captioned("搜尋");
        if (!search) {
            std::printf("journey: no search button to click (%s)\n", ScreensNow().c_str());
            return nullptr;
        }
        session.Click(search);
        UI* dialog = nullptr;
        if (!session.RunUntil([&] { return (dialog = session.FindScreen("SearchUI")) != nullptr; }, kOpenSeconds))
            std::printf("journey: the search button opened no dialog (%s)\n", ScreensNow().c_str());
        return dialog;
    }

    // A stock opened as a person opens one: the top bar's search, its code
    // typed into the field, then the dialog's confirm button. True when the
    // stock page frame shows it.
    // glance, when given, looks at the window the moment the frame has
    // taken the stock.
    bool OpenStock(const std::string& code, const std::function<void()>& glance = nullptr)
    {
        UI* dialog = OpenSearch();
        Control* edit = JourneySession::Named(dialog, "StockEdit");
        if (!edit)
            return false;
        session.Click(edit);
        session.Type(code);
        session.Frames(3);
        session.Click(JourneySession::Named(dialog, "OkButton"));
        const bool shown = session.RunUntil(
            [&] {
                ViewPageframeUI* frame = StockFrame();
                return !session.FindScreen("SearchUI") && frame && frame->GetSelectedCode() == code;
            },
            kOpenSeconds);
        if (!shown && session.FindScreen("SearchUI"))
            session.Key(kEscape);
        if (shown && glance)
            glance();
        Settle();
        return shown;
    }

    // The stock page frame's tab at that page (an index of the frame's
    // pages), clicked; false when the frame has no visible button for it.
    // glance, when given, looks at the window right after the click.
    bool ShowStockPage(int page, const std::function<void()>& glance = nullptr)
    {
        ViewPageframeUI* frame = StockFrame();
        for (int i = 0; frame && i < frame->GetPageButtonCount(); ++i) {
            Control* button = frame->GetPageButton(i);
            if (frame->GetPageOfButton(i) != page || !button || !button->Visible)
                continue;
            CloseSignalBoxes();
            session.Click(button);
            if (glance)
                glance();
            Settle();
            CloseSignalBoxes();
            return true;
        }
        return false;
    }

    // The stock page frame's state around the tab of a page, as a line of
    // text: the page on show, the tab the frames remember, and the tab's
    // place and state.
    std::string TabState(int page) const
    {
        ViewPageframeUI* frame = StockFrame();
        if (!frame)
            return "no stock frame";
        CustomUI* active = frame->GetActivePage();
        std::string text = std::string("on show ") + (active ? active->GetClassName() : "none") +
                           ", remembered tab " + std::to_string(ViewPageframeUI::GetRememberedPage()) + ", code " +
                           frame->GetSelectedCode();
        for (int i = 0; i < frame->GetPageButtonCount(); ++i) {
            Control* button = frame->GetPageButton(i);
            if (frame->GetPageOfButton(i) != page || !button)
                continue;
            auto* pressed = dynamic_cast<Button*>(button);
            char place[160];
            std::snprintf(place, sizeof place, ", tab %d at %d,%d %dx%d%s%s", i, button->Left, button->Top,
                          button->Width, button->Height, button->Visible ? "" : " hidden",
                          pressed && pressed->Down ? " down" : "");
            text += place;
        }
        return text;
    }

    // The stock page frame's tabs, walked for a stock of another kind than
    // the watch list's first: pages given by index, or every visible one
    // when pages is empty; on the K-line page, its periods of those numbers.
    void WalkStockPages(const std::string& prefix, const std::vector<int>& pages,
                        const std::vector<int>& periods = {})
    {
        ViewPageframeUI* frame = StockFrame();
        if (!frame)
            return;
        std::vector<int> shown;
        for (int i = 0; i < frame->GetPageButtonCount(); ++i) {
            Control* button = frame->GetPageButton(i);
            const int page = frame->GetPageOfButton(i);
            if (button && button->Visible &&
                (pages.empty() || std::find(pages.begin(), pages.end(), page) != pages.end()))
                shown.push_back(page);
        }
        // In the whole walk each tab is shown again after the next one
        // (LeavePage), with the market's clock held meanwhile (as the menus
        // are walked): a figure a tick moved is no loss.
        if (whole)
            HoldClock(true);
        std::optional<LeftPage> left;
        std::string shownAgain;
        for (int page : shown) {
            if (!ShowStockPage(page))
                continue;
            ViewPageframeUI* now = StockFrame();
            CustomUI* active = now ? now->GetActivePage() : nullptr;
            char name[96];
            std::snprintf(name, sizeof name, "%s-page%02d-%s", prefix.c_str(), page,
                          active ? active->GetClassName() : "none");
            Shot(run, name);
            if (page == kKLinePage)
                WalkPeriods(prefix + "-kline", periods);
            // The test suite's walk, which has a time limit, shows the menu
            // pages again but not the tabs; the whole walk shows both.
            if (!whole)
                continue;
            const std::string before = left ? left->name : std::string();
            LeavePage(left, name, [this, page] { return ShowStockPage(page); }, [this] { return StockPageArea(); });
            shownAgain = before;
        }
        ShowLeftAgain(left, shownAgain);
        if (whole)
            HoldClock(false);
    }

    // The tabs the frame offers for its stock: every page but those of
    // hidden, each a "tabs" finding of the shot when it is offered or not
    // against that.
    void CheckOfferedTabs(JourneyShot& shot, const std::vector<int>& hidden)
    {
        ViewPageframeUI* frame = StockFrame();
        for (int i = 0; frame && i < frame->GetPageButtonCount(); ++i) {
            Control* button = frame->GetPageButton(i);
            const int page = frame->GetPageOfButton(i);
            const bool offered = button && button->Visible;
            if (offered == (std::find(hidden.begin(), hidden.end(), page) == hidden.end()))
                continue;
            shot.findings.push_back({"tabs",
                                     "page " + std::to_string(page) + (offered ? " offered" : " not offered") +
                                         " for " + frame->GetSelectedCode(),
                                     ""});
        }
    }

    // Stocks of the other kinds, each opened by its code in the search: an
    // OTC stock and an ETF (codes of the services' stock table), with every
    // tab their frame offers, none of those it must not offer for the kind;
    // then a change of stock with each tab on show and hidden; then a
    // warrant, which the search does not offer (the stock list holds no
    // warrants): from the OTC stock's warrant page, its first warrant's own
    // page frame.
    void WalkStockKinds()
    {
        struct Kind {
            const char* label;
            const char* code;
            // The pages not offered for the kind: the convertible bond's for
            // a stock without one, and the ETF's none of circulating shares
            // or directors' holdings.
            std::vector<int> hidden;
        };
        const Kind kinds[] = {{"otc", "1109", {15}}, {"etf", "00126", {15, 9, 11}}};
        for (const Kind& kind : kinds) {
            const std::string prefix = std::string("stock-") + kind.label;
            if (!OpenStock(kind.code)) {
                JourneyShot& shot = Shot(run, prefix);
                shot.findings.push_back({"stuck", std::string("the search did not open ") + kind.code, ScreensNow()});
                continue;
            }
            CheckOfferedTabs(Shot(run, prefix), kind.hidden);
            // The walk's first stock has shown the K-line page in every
            // period, and the ETF's pages are the screens the OTC stock
            // showed just before: in the test suite these stocks show the
            // K-line page in a minute period and the day, and the ETF that
            // page only (the tabs it is offered are checked above); a
            // person's walk (tools/journey) shows them all.
            const bool etf = std::strcmp(kind.label, "etf") == 0;
            WalkStockPages(prefix, whole || !etf ? std::vector<int>{} : std::vector<int>{kKLinePage},
                           whole ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} : std::vector<int>{0, 6});
        }
        // The stock changes with the market at rest: the new stock's figures
        // in the list row, the header and the page are of one moment.
        HoldClock(true);
        WalkStockChange();
        HoldClock(false);
        WalkWarrant("1109");
    }

    // The frame's header and the page on show in a shot.
    JourneyStockView StockView(const JourneyShot& shot) const
    {
        ViewPageframeUI* frame = StockFrame();
        if (!frame)
            return JourneyStockView();
        ShapeRect header;
        if (const Control* viewer = frame->GetDescriptionViewer())
            header = ShapeRect(viewer->Left, viewer->Top, viewer->Left + viewer->Width, viewer->Top + viewer->Height);
        return StockViewOf(shot, header, frame->GetPageAreaRect());
    }

    static JourneyStock StockNamed(const std::string& code)
    {
        const StockPreset* preset = StockPreset::Find(code);
        return {code, preset ? preset->Name : std::string()};
    }

    // The frame's page on show, by index, or -1.
    int ActivePage() const
    {
        ViewPageframeUI* frame = StockFrame();
        CustomUI* active = frame ? frame->GetActivePage() : nullptr;
        for (int page = 0; active && page < ViewPageframeUI::kPageCount; ++page)
            if (frame->GetPage(page) == active)
                return page;
        return -1;
    }

    // The pages of the tabs the frame offers for its stock, in the order of
    // their buttons.
    std::vector<int> OfferedTabs() const
    {
        std::vector<int> tabs;
        ViewPageframeUI* frame = StockFrame();
        for (int i = 0; frame && i < frame->GetPageButtonCount(); ++i) {
            Control* button = frame->GetPageButton(i);
            if (button && button->Visible && frame->GetPageOfButton(i) >= 0)
                tabs.push_back(frame->GetPageOfButton(i));
        }
        return tabs;
    }

    // The frame's stock changed from was to now while tab is on show (shown)
    // or, after the change, with tab shown again (hidden): pictured as
    // "stock-change-<shown|hidden>-pageNN-<class>" once the page shows the
    // new stock, or the deadline; "stale" findings when it still shows was,
    // or its header names now over figures of was. A tab the frame does not
    // offer for the new stock's kind gives way to the frame's first tab
    // ("stock-change-fallback-pageNN-<class>"). seen holds each tab's view
    // of the stock it showed last, and takes the view of now. first is the
    // window as it looked the moment the tab showed the new stock: while
    // its data is on the way the page may be empty, but must not show was.
    // Answers the page it expected.
    int CheckChangedTab(int tab, const char* how, const JourneyStock& was, const JourneyStock& now,
                        std::map<int, JourneyStockView>& seen, const JourneyShot& first)
    {
        const std::vector<int> offered = OfferedTabs();
        const bool kept = std::find(offered.begin(), offered.end(), tab) != offered.end();
        const int expected = kept ? tab : offered.empty() ? -1 : offered.front();
        const JourneyStockView before = seen[expected];
        auto stale = [&](JourneyShot& shot) {
            ViewPageframeUI* frame = StockFrame();
            CustomUI* active = frame ? frame->GetActivePage() : nullptr;
            CheckStockChanged(shot, active ? active->GetClassName() : "none", before, StockView(shot), was, now);
            return std::count_if(shot.findings.begin(), shot.findings.end(),
                                 [](const JourneyFinding& f) { return f.kind == "stale"; });
        };
        LookUntil(
            [&] {
                if (ActivePage() != expected)
                    return false;
                JourneyShot look = Probe();
                return stale(look) == 0;
            },
            kDataDeadlineSeconds);
        ViewPageframeUI* frame = StockFrame();
        CustomUI* active = frame ? frame->GetActivePage() : nullptr;
        char name[96];
        std::snprintf(name, sizeof name, "stock-change-%s-page%02d-%s", kept ? how : "fallback", tab,
                      active ? active->GetClassName() : "none");
        JourneyShot& shot = Shot(run, name);
        stale(shot);
        JourneyShot glance = first;
        glance.findings.clear();
        CheckStockChanged(glance, "at first sight", before, StockView(glance), was, now);
        for (const JourneyFinding& f : glance.findings)
            if (f.detail.find("still names") != std::string::npos ||
                f.detail.find("figures it showed") != std::string::npos)
                shot.findings.push_back(f);
        CheckOldFigures(shot, active ? active->GetClassName() : "none", before, StockView(first), StockView(shot), was,
                        now);
        if (ActivePage() != expected)
            shot.findings.push_back(
                {"stuck",
                 kept ? "the frame left page " + std::to_string(tab) + " when its stock changed to " + now.code
                      : "page " + std::to_string(tab) + " is not offered for " + now.code +
                            " and the frame shows page " + std::to_string(ActivePage()) + ", not its first tab",
                 active ? active->GetClassName() : "none"});
        seen[expected] = StockView(shot);
        return expected;
    }

    // The stock changed the way a person changes it, with the top bar's
    // search, once with each tab the frame offers on show; the tab before
    // it, hidden at that change but shown with the stock before it, is
    // shown next: each shows the new stock. A tab is shown before a change
    // only when the walk's view of it is of another stock (the tab before
    // was checked with the stock of now). Two listed stocks with a
    // convertible bond, offered every tab, take turns. Then the kinds: from a listed
    // stock to an OTC one with the convertible bond's tab on show, and on
    // to an ETF with the circulating shares' tab on show, neither offered
    // for the new stock: the frame shows its first tab.
    void WalkStockChange()
    {
        const JourneyStock listed = StockNamed("1194"), other = StockNamed("1104"), otc = StockNamed("1109"),
                           etf = StockNamed("00126");
        if (!OpenStock(listed.code)) {
            Shot(run, "stock-change").findings.push_back(
                {"stuck", "the search did not open " + listed.code, ScreensNow()});
            return;
        }
        std::map<int, JourneyStockView> seen;
        // The stock each view of seen is of.
        std::map<int, std::string> seenOf;
        const JourneyStock* stock = &listed;
        auto look = [&](int tab) {
            if (!ShowStockPage(tab))
                return false;
            seen[tab] = StockView(Probe());
            seenOf[tab] = stock->code;
            return true;
        };
        // With shown on show, the stock changed to now; then hidden shown.
        auto change = [&](int shown, int hidden, const JourneyStock& now) {
            if (seenOf[hidden] != stock->code)
                look(hidden);
            if ((ActivePage() != shown || seenOf[shown] != stock->code) && !look(shown))
                return true;
            JourneyShot first;
            auto glance = [&] {
                session.Frames(2);
                first = Probe();
            };
            if (!OpenStock(now.code, glance)) {
                Shot(run, "stock-change-" + now.code)
                    .findings.push_back({"stuck", "the search did not open " + now.code, ScreensNow()});
                return false;
            }
            const JourneyStock& was = *stock;
            stock = &now;
            seenOf[CheckChangedTab(shown, "shown", was, now, seen, first)] = now.code;
            if (ShowStockPage(hidden, glance))
                seenOf[CheckChangedTab(hidden, "hidden", was, now, seen, first)] = now.code;
            return true;
        };
        const std::vector<int> tabs = OfferedTabs();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (!change(tabs[i], tabs[(i + tabs.size() - 1) % tabs.size()], stock == &listed ? other : listed))
                return;
        if (change(kConvertibleBondPage, kLegalPage, otc))
            change(kCirculationPage, kKLinePage, etf);
    }

    // The warrants of the stock code, as the services' warrant day serves
    // them; the first one opened from the stock's warrant page, pictured
    // with its two views, then left with its back button.
    void WalkWarrant(const std::string& code)
    {
        // The warrant day answers every snapshot request with its warrants
        // until the walk clears it.
        std::string reply;
        if (session.Services().Control("POST", "warrant/day", "{\"symbol\": \"" + code + "\"}", reply) != 200) {
            std::printf("journey: the services have no warrant day: %s\n", reply.c_str());
            return;
        }
        // Its replies stand in for the whole market's while the warrant is
        // walked (the warrant money flows are then the one stock's): the
        // market's own come back after, for the walks that follow it.
        struct MarketBack {
            JourneySession& session;
            ~MarketBack()
            {
                std::string cleared;
                session.Services().Control("POST", "clear", "{\"requests\": false, \"scripts\": true}", cleared);
            }
        } marketBack{session};
        if (!OpenStock(code) || !ShowStockPage(kWarrantListPage))
            return;
        auto* list = dynamic_cast<WarrantListUI*>(session.FindScreen("WarrantListUI"));
        // What the frame showed instead of the list, for the finding below.
        const std::string instead = list ? std::string() : TabState(kWarrantListPage);
        Control* rows = JourneySession::Named(list, "ItemListPanel");
        Control* volume = JourneySession::Named(list, "VolumeLabel");
        // The calls, the warrants a person looks at first.
        CloseSignalBoxes();
        session.Click(JourneySession::Named(list, "BuyButton"));
        auto shownRows = [&] {
            int shown = 0;
            for (const auto& row : list->GetRows())
                shown += row->shown ? 1 : 0;
            return shown;
        };
        session.RunUntil([&] { return list && shownRows() > 0; }, kOpenSeconds);
        // The preset (near the price, long to run) hides warrants far from
        // the stock's price: without it every call shows.
        if (list && shownRows() == 0) {
            session.Click(JourneySession::Named(list, "PresidentButton"));
            session.RunUntil([&] { return shownRows() > 0; }, kOpenSeconds);
        }
        JourneyShot& listed = Shot(run, "stock-warrant-list");
        if (!rows || !volume) {
            listed.findings.push_back({"stuck", "the warrant page has no list", ScreensNow() + " " + instead});
            return;
        }
        // The first row of the list.
        UI* frame = nullptr;
        session.ClickAt(rows->Left + rows->Width / 4, rows->Top + std::max(1, volume->Height / 2));
        session.RunUntil([&] { return (frame = session.FindScreen("WarrantChartFrameUI")) != nullptr; },
                         kOpenSeconds);
        if (!frame) {
            listed.findings.push_back({"stuck", "no warrant of the list opened its page",
                                       std::to_string(list->GetRows().size()) + " rows, " +
                                           std::to_string(shownRows()) + " shown"});
            return;
        }
        AwaitReplies();
        JourneyShot& opened = Shot(run, "stock-warrant");
        // The intraday read-out gives the day's open of the warrant's minutes:
        // 0 while they hold trades is a figure the services never sent.
        if (auto* pages = dynamic_cast<ViewPageframeUI*>(frame)) {
            const StockInfo* quote = pages->GetStock();
            if (quote && !pages->GetBars().empty() && quote->DayOpen() <= 0.0)
                opened.findings.push_back({"nodata", "the warrant's read-out opens at 0 though its minutes have trades",
                                           std::to_string(pages->GetBars().size()) + " minutes"});
        }
        for (const char* view : {"ViewButton1", "ViewButton0"}) {
            Control* button = JourneySession::Named(frame, view);
            if (!button || !button->Visible)
                continue;
            session.Click(button);
            AwaitReplies();
            Shot(run, std::string("stock-warrant-") + view);
        }
        // The intraday view's two charts, the warrant's and its stock's, each
        // with its order book in the mode it does not show yet (the ladder
        // or the trades), then back.
        if (auto* warrantFrame = dynamic_cast<WarrantChartFrameUI*>(frame)) {
            const std::pair<const char*, WarrantRealtimeChartUI*> charts[] = {
                {"warrant", warrantFrame->GetWarrantPage()}, {"underlying", warrantFrame->GetUnderlyingPage()}};
            for (const auto& chart : charts) {
                if (!chart.second || !chart.second->IsVisible())
                    continue;
                const int shown = chart.second->GetViewButton(1) && chart.second->GetViewButton(1)->Down ? 1 : 0;
                Button* other = chart.second->GetViewButton(1 - shown);
                if (!other || !other->Visible)
                    continue;
                CloseSignalBoxes();
                session.Click(other);
                AwaitReplies();
                Shot(run, std::string("stock-warrant-") + chart.first + "-book" + std::to_string(1 - shown));
                session.Click(chart.second->GetViewButton(shown));
                session.Frames(3);
            }
        }
        session.Click(JourneySession::Named(frame, "BackButton"));
        if (!session.RunUntil([&] { return !session.FindScreen("WarrantChartFrameUI"); }, kOpenSeconds))
            Shot(run, "stock-warrant-back").findings.push_back(
                {"stuck", "WarrantChartFrameUI did not close with its back button", ScreensNow()});
        session.Frames(3);
    }

    // The K-line page's row of period buttons, each clicked and pictured.
    void WalkKLinePeriods()
    {
        MainFrameUI* frame = MainFrameUI::Current();
        ASSERT_NE(frame, nullptr);
        CloseSignalBoxes();
        session.Click(frame->GetMenuButton(0));
        AwaitReplies();
        if (!ShowStockPage(kKLinePage)) {
            std::printf("journey: no K-line tab to click\n");
            return;
        }
        WalkPeriods("kline", {0, 1, 2, 3, 4, 5, 6, 7, 8});
        // Each overlay box and indicator button names what it draws.
        CloseSignalBoxes();
        const std::vector<JourneyLabel> labels = KLineLabels(session);
        CheckLabelsName(Shot(run, "kline-labels"), labels);
    }

    // The shown K-line page's period buttons of those numbers, each clicked
    // and pictured as "<prefix>-<period>".
    void WalkPeriods(const std::string& prefix, const std::vector<int>& periods)
    {
        std::vector<JourneyPress> presses;
        for (int i : periods) {
            CloseSignalBoxes();
            Control* button =
                JourneySession::Named(session.FindScreen("AnalyseKUI"), "DateTimeButton" + std::to_string(i));
            if (!button || !button->Visible)
                continue;
            Press("AnalyseKUI", "DateTimeButton" + std::to_string(i), prefix + "-" + kPeriods[i], presses);
        }
    }

    // The first visible control of that name on a visible screen, or null.
    Control* VisibleNamed(const std::string& name) const
    {
        for (UI* ui : session.VisibleScreens())
            if (Control* control = JourneySession::Named(ui, name))
                if (control->Visible)
                    return control;
        return nullptr;
    }

    // The dialogs a person reaches deeper in the pages walked: the filter
    // of the stock-picking pages, the chip page's date range picker and
    // notice, the settings' password dialog, the clipboard
    // menu of the search field, and the sign-out question.
    void WalkDeeperDialogs()
    {
        MainFrameUI* frame = MainFrameUI::Current();
        ASSERT_NE(frame, nullptr);
        // The chip page of the watch list's stock.
        CloseSignalBoxes();
        session.Click(frame->GetMenuButton(0));
        AwaitReplies();
        if (ShowStockPage(kChipsPage)) {
            UI* chips = session.FindScreen("AnalyseChipsUI");
            OpenAndClose(JourneySession::Named(chips, "InfoButton"), "deeper-chips", "OkButton");
            // The branches' side has the date range.
            if (Control* branches = JourneySession::Named(chips, "FuncButton1")) {
                session.Click(branches);
                AwaitReplies();
            }
            OpenAndClose(JourneySession::Named(chips, "TimerButton"), "deeper-chips", "CancelButton");
        }
        // The financial report's other tabs, each with its own tables and charts.
        CloseSignalBoxes();
        if (ShowStockPage(kReportPage)) {
            UI* report = session.FindScreen("AnalyseReportUI");
            for (int tab = 1; tab < 7; ++tab) {
                const std::string name = "FuncButton" + std::to_string(tab);
                Control* button = JourneySession::Named(report, name);
                if (!button || !button->Visible)
                    continue;
                session.Click(button);
                AwaitReplies();
                Shot(run, "deeper-report-" + name);
            }
        }
        // The holders page's top holders and its directors' and supervisors'
        // holdings, behind its own page buttons.
        CloseSignalBoxes();
        if (ShowStockPage(kHoldersPage)) {
            UI* holders = session.FindScreen("AnalyseShareholderUI");
            for (int page = 1; page < 3; ++page) {
                const std::string name = "PageButton" + std::to_string(page);
                Control* button = JourneySession::Named(holders, name);
                if (!button || !button->Visible)
                    continue;
                session.Click(button);
                AwaitReplies();
                Shot(run, "deeper-holders-" + name);
            }
        }
        // The filters of the pages that offer one.
        for (int i = 0; i < MainFrameUI::kMenuButtons; ++i) {
            CloseSignalBoxes();
            Control* menu = frame->GetMenuButton(i);
            if (!menu || !menu->Visible)
                continue;
            session.Click(menu);
            AwaitReplies();
            CloseSignalBoxes();
            if (Control* filter = VisibleNamed("FilterButton")) {
                char prefix[32];
                std::snprintf(prefix, sizeof prefix, "deeper-menu%02d", i);
                OpenAndClose(filter, prefix, "CancelButton");
            }
        }
        // The settings' password dialog (their pages, help and mail are
        // walked with the menus).
        CloseSignalBoxes();
        session.Click(frame->GetMenuButton(9));
        AwaitReplies();
        if (Control* settings = VisibleNamed("FuncButton0")) {
            session.Click(settings);
            AwaitReplies();
            OpenAndClose(VisibleNamed("ChangePwdButton"), "deeper-settings", "CancelButton");
        }
        // The search field's clipboard menu, over some typed text.
        CloseSignalBoxes();
        session.Click(frame->GetMenuButton(0));
        AwaitReplies();
        if (UI* dialog = OpenSearch()) {
            if (Control* edit = JourneySession::Named(dialog, "StockEdit")) {
                session.Click(edit);
                session.Type("2330");
                ClipboardMenu(edit, "deeper-search");
            }
            if (Control* cancel = JourneySession::Named(session.FindScreen("SearchUI"), "CancelButton"))
                session.Click(cancel);
            session.Frames(3);
        }
        // The sign-out question, answered no: the program stays signed in.
        CloseSignalBoxes();
        const std::string box = OpenAndClose(session.Captioned("登出"), "deeper-signout", "CancelButton");
        if (!box.empty() && !MainFrameUI::Current())
            std::printf("journey: answering no to the sign-out question signed out\n");
    }

    // A message box or dialog, which lies over the screen it came from.
    static bool OverPageByDesignOf(UI* ui) { return ui && (ui->IsModal() || ui->HasDialogButtons()); }

    // The window a click on opener (in the main window) opened: one of the
    // program's windows that was not open before, or null.
    GameForm* OpenWindowWith(Control* opener)
    {
        const std::vector<GameForm*> before = session.OtherWindows();
        session.Click(opener);
        GameForm* opened = nullptr;
        session.RunUntil(
            [&] {
                for (GameForm* form : session.OtherWindows())
                    if (std::find(before.begin(), before.end(), form) == before.end())
                        opened = form;
                return opened != nullptr;
            },
            kOpenSeconds);
        return opened;
    }

    // A window of its own opened with a person's click on opener in the main
    // window, pictured as "<name>" (its own picture, from its own context),
    // walked by inside, then closed with its close box; the main window is
    // in use again afterwards. A window that did not open, or stays open,
    // is a finding ("stuck").
    void WalkWindow(Control* opener, const std::string& name, const std::function<void()>& inside)
    {
        session.UseWindow(nullptr);
        if (!opener || !opener->Visible) {
            std::printf("journey: nothing to click for %s\n", name.c_str());
            return;
        }
        RefPtr<GameForm> opened(OpenWindowWith(opener));
        if (!opened) {
            Shot(run, name + "-none").findings.push_back({"stuck", name + ": the click opened no window", ScreensNow()});
            return;
        }
        session.UseWindow(opened.Get());
        AwaitReplies();
        JourneyShot& shot = Shot(run, name);
        const std::string title = opened->GetText();
        if (shot.screens.empty())
            shot.findings.push_back({"stuck", name + ": the window shows no screen", title});
        if (inside)
            inside();
        session.UseWindow(opened.Get());
        session.CloseWindow();
        if (!session.RunUntil([&] { return !opened->IsListed(); }, kOpenSeconds))
            Shot(run, name + "-close").findings.push_back({"stuck", name + " did not close with its close box", title});
        session.UseWindow(nullptr);
        session.Frames(3);
    }

    // The chart wall of a window of its own: the new-chart dialog, a stock
    // picked in it and confirmed, the dialog closed with Esc; then the row
    // picker, closed with its cancel button.
    void WalkChartWall(const std::string& prefix)
    {
        UI* wall = session.FindScreen("ViewBlockUI");
        if (!wall) {
            std::printf("journey: %s shows no chart wall (%s)\n", prefix.c_str(), ScreensNow().c_str());
            return;
        }
        const std::set<UI*> before = ScreenSet();
        session.Click(JourneySession::Named(wall, "NewButton"));
        UI* dialog = nullptr;
        session.RunUntil([&] { return (dialog = NewScreen(before)) != nullptr; }, kOpenSeconds);
        session.Frames(3);
        JourneyShot& opened = Shot(run, prefix + "-" + (dialog ? dialog->GetClassName() : "none"));
        if (!dialog) {
            opened.findings.push_back({"stuck", prefix + ": the new-chart button opened no dialog", ScreensNow()});
        } else {
            const std::string name = dialog->GetClassName();
            // A stock typed and picked from the list that drops down, then confirmed.
            if (Control* edit = JourneySession::Named(dialog, "StockEdit")) {
                session.Click(edit);
                session.Type("110");
                session.Frames(3);
                Control* list = JourneySession::Named(dialog, "StockListBox");
                Shot(run, prefix + "-" + name + "-typed");
                if (auto* rows = dynamic_cast<ListBox*>(list); rows && rows->Visible && !rows->Items.empty())
                    session.ClickAt(rows->Left + rows->Width / 2, rows->Top + std::max(1, rows->ItemHeight / 2));
                session.Frames(3);
            }
            Shot(run, prefix + "-" + name + "-picked");
            session.Click(JourneySession::Named(dialog, "OkButton"));
            AwaitReplies();
            // A stock the group holds already is answered with a message box.
            for (UI* box : session.VisibleScreens()) {
                if (before.count(box) || box == dialog || box->GetParent() == dialog ||
                    std::strcmp(box->GetClassName(), "NotePopupUI") == 0 || !OverPageByDesignOf(box))
                    continue;
                Shot(run, prefix + "-" + name + "-" + box->GetClassName());
                session.Key(kEnter);
                // A person presses Esc for the dialog once the box has gone,
                // not while it is still fading out over the dialog.
                if (!session.RunUntil([&] { return !ScreenSet().count(box); }, kOpenSeconds))
                    Shot(run, prefix + "-" + name + "-" + box->GetClassName() + "-enter")
                        .findings.push_back({"stuck", std::string(box->GetClassName()) + " did not close with Enter",
                                             ScreensNow()});
                session.Frames(3);
                break;
            }
            session.Key(kEscape);
            if (!session.RunUntil([&] { return !ScreenSet().count(dialog); }, kOpenSeconds))
                Shot(run, prefix + "-" + name + "-esc")
                    .findings.push_back({"stuck", name + " did not close with Esc", ScreensNow()});
            session.Frames(3);
        }
        AwaitReplies();
        Shot(run, prefix + "-added");
        OpenAndClose(JourneySession::Named(session.FindScreen("ViewBlockUI"), "ColumnButton"), prefix, "CancelButton");
    }

    // The market page's tab of that number on show, picked as a person picks
    // it: the market's menu button, then the tab's button; true once its
    // screen (of that class) shows.
    bool ShowMarketTab(int tab, const char* screen)
    {
        if (!ClickMenu(1))
            return false;
        AwaitReplies();
        CloseSignalBoxes();
        Control* button =
            JourneySession::Named(session.FindScreen("MarketPageframeUI"), "PageButton" + std::to_string(tab));
        if (!button || !button->Visible)
            return false;
        session.Click(button);
        AwaitReplies();
        CloseSignalBoxes();
        return session.RunUntil([&] { return session.FindScreen(screen) != nullptr; }, kOpenSeconds);
    }

    // The market page's tabs, each picked with its button and pictured as
    // "market-tabNN": after a resize the menu shows only the tab
    // chosen last, and the overviews and index charts of the others are
    // screens of their own.
    void WalkMarketTabs()
    {
        if (!ClickMenu(1))
            return;
        AwaitReplies();
        UI* market = session.FindScreen("MarketPageframeUI");
        for (int tab = 0; market && tab < MarketPageframeUI::kPages; ++tab) {
            CloseSignalBoxes();
            Control* button = JourneySession::Named(market, "PageButton" + std::to_string(tab));
            if (!button || !button->Visible)
                continue;
            session.Click(button);
            Settle();
            CloseSignalBoxes();
            char name[32];
            std::snprintf(name, sizeof name, "market-tab%02d", tab);
            Shot(run, name);
        }
    }

    // The pages no menu button shows, each reached from the market page's
    // overviews with a person's click (JourneyMarketLinks): pictured as
    // "link-<its class>", their rows of buttons walked when subButtons, then
    // left the way the page offers: its back button, else the market's menu
    // button. A click that showed another page, or none, is a finding
    // (CheckLinkOpened).
    void WalkMarketLinks(bool subButtons)
    {
        for (const JourneyLink& link : JourneyMarketLinks()) {
            if (!ShowMarketTab(link.tab, link.from)) {
                Shot(run, std::string("link-") + link.opens + "-from")
                    .findings.push_back({"stuck", std::string("the market page showed no ") + link.from, ScreensNow()});
                continue;
            }
            Control* opener = JourneySession::Named(session.FindScreen(link.from), link.control);
            if (!opener || !opener->Visible) {
                Shot(run, std::string("link-") + link.opens + "-from")
                    .findings.push_back({"stuck", std::string(link.from) + " shows no " + link.control, ScreensNow()});
                continue;
            }
            session.Click(opener);
            auto shown = [] {
                CustomUI* page = MainFrameUI::Current() ? MainFrameUI::Current()->GetActivePage() : nullptr;
                return std::string(page ? page->GetClassName() : "none");
            };
            session.RunUntil([&] { return shown() == link.opens; }, kOpenSeconds);
            Settle();
            CloseSignalBoxes();
            const std::string name = std::string("link-") + link.opens;
            CheckLinkOpened(Shot(run, name), link, shown());
            if (shown() != link.opens)
                continue;
            if (subButtons)
                WalkSubButtons(name);
            Control* back = nullptr;
            for (UI* ui : PageScreens())
                if (Control* named = JourneySession::Named(ui, "BackButton"); named && named->Visible)
                    back = named;
            if (back) {
                session.Click(back);
                if (!session.RunUntil([&] { return shown() == "MarketPageframeUI"; }, kOpenSeconds))
                    Shot(run, name + "-back").findings.push_back(
                        {"stuck", std::string(link.opens) + "'s back button did not show the market page",
                         ScreensNow()});
            }
            session.Frames(3);
        }
    }

    // The windows a person opens beside the main one: the top bar's second
    // window with its chart wall, the watch list's browse and stock windows,
    // the market page's new window; and the top bar's browse page. Then the
    // main window answers a click on a menu page as before.
    void WalkWindows()
    {
        MainFrameUI* frame = MainFrameUI::Current();
        ASSERT_NE(frame, nullptr);
        UI* top = session.FindScreen("MainFrameUI");
        CloseSignalBoxes();
        WalkWindow(JourneySession::Named(top, "EyeButton"), "window-wall", [&] { WalkChartWall("window-wall"); });
        CloseSignalBoxes();
        session.Click(frame->GetMenuButton(0));
        AwaitReplies();
        CloseSignalBoxes();
        for (const char* button : {"BrowseButton", "WindowButton"})
            WalkWindow(JourneySession::Named(session.FindScreen("CustomStockFrameUI"), button),
                       std::string("window-watch-") + button, nullptr);
        CloseSignalBoxes();
        session.Click(frame->GetMenuButton(1));
        AwaitReplies();
        CloseSignalBoxes();
        WalkWindow(JourneySession::Named(session.FindScreen("MarketPageframeUI"), "WindowButton"),
                   "window-market", nullptr);
        // The top bar's browse page, in the main window.
        CloseSignalBoxes();
        session.Click(frame->GetMenuButton(0));
        AwaitReplies();
        CloseSignalBoxes();
        if (Control* browse = JourneySession::Named(top, "BrowseButton"); browse && browse->Visible) {
            session.Click(browse);
            AwaitReplies();
            CustomUI* page = MainFrameUI::Current() ? MainFrameUI::Current()->GetActivePage() : nullptr;
            JourneyShot& shot = Shot(run, std::string("window-browse-") + (page ? page->GetClassName() : "none"));
            if (!page || std::strcmp(page->GetClassName(), "ViewBrowseUI") != 0)
                shot.findings.push_back({"stuck", "the browse button showed no browse page", ScreensNow()});
        }
        // The main window still answers: a menu page shows on a click.
        CloseSignalBoxes();
        session.Click(frame->GetMenuButton(1));
        const bool shown = session.RunUntil(
            [&] {
                MainFrameUI* now = MainFrameUI::Current();
                CustomUI* page = now ? now->GetActivePage() : nullptr;
                return page && std::strcmp(page->GetClassName(), "MarketPageframeUI") == 0;
            },
            kOpenSeconds);
        // Pictured once the page has its data, as every page is.
        AwaitReplies();
        JourneyShot& after = Shot(run, "window-after-menu01");
        if (!shown)
            after.findings.push_back({"stuck", "the main window did not show its market page after the windows",
                                      ScreensNow()});
    }

    // Turns until the window shows again every figure of before (its page
    // fills in as its replies come), or the deadline: what is still missing
    // then is what the page lost.
    void AwaitFigures(const JourneyShot& before)
    {
        const auto start = std::chrono::steady_clock::now();
        const double looked = times.looks;
        LookUntil(
            [&] {
                JourneyShot look = Probe();
                CheckFiguresKept(look, "", before.texts, look.texts);
                return look.findings.empty() || std::none_of(look.findings.begin(), look.findings.end(),
                                                             [](const JourneyFinding& f) { return f.kind == "lost"; });
            },
            kDataDeadlineSeconds);
        times.waits += SecondsSince(start) - (times.looks - looked);
    }

    // A page's view as a person left it (before), looked at again once the
    // page is back: until it shows every figure of before again, or the
    // deadline. What it still lacks then, or shows without its sign or
    // colour, is a "lost" finding of an entry of its own, pictured (name)
    // only then: the page's own shot holds its other checks.
    void CheckShownAgain(const std::string& name, const std::string& change, const JourneyShot& before,
                         const std::function<ShapeRect()>& area)
    {
        const auto start = std::chrono::steady_clock::now();
        const double looked = times.looks;
        // The page's replies are in (AwaitReplies): what it still lacks
        // after a while without change is lost, not on its way.
        JourneyShot look;
        std::string lacks;
        auto changed = std::chrono::steady_clock::now();
        LookUntil(
            [&] {
                look = Probe();
                look.findings.clear();
                CheckFiguresShownAgain(look, change, before.texts, TextsIn(look, area()));
                std::string now;
                for (const JourneyFinding& f : look.findings)
                    now += f.detail + "\n";
                if (now != lacks) {
                    lacks = now;
                    changed = std::chrono::steady_clock::now();
                }
                return look.findings.empty() || SecondsSince(changed) >= kUnchangedSeconds;
            },
            kDataDeadlineSeconds);
        times.waits += SecondsSince(start) - (times.looks - looked);
        if (look.findings.empty())
            return;
        JourneyShot back = TakeShot(session, name, report->PicturePath(run, SafeName(name)));
        times.pictures += back.drawSeconds;
        back.findings.clear();
        CheckFiguresShownAgain(back, change, before.texts, TextsIn(back, area()));
        report->Add(run, back);
        ++times.shots;
        std::printf("journey: %s %s %s: %zu findings\n", run.c_str(), name.c_str(), back.screens.c_str(),
                    back.findings.size());
    }

    // A part of the walk, and where its time went (JourneyTimes) in the log.
    void Timed(const char* what, const std::function<void()>& part)
    {
        const JourneyTimes was = times;
        const double inputsWere = session.InputSeconds();
        const auto start = std::chrono::steady_clock::now();
        part();
        JourneyTimes spent;
        spent.waits = times.waits - was.waits;
        spent.looks = times.looks - was.looks;
        spent.lookCount = times.lookCount - was.lookCount;
        spent.pictures = times.pictures - was.pictures;
        spent.checks = times.checks - was.checks;
        spent.shots = times.shots - was.shots;
        spent.inputs = session.InputSeconds() - inputsWere;
        spent.prints = times.prints - was.prints;
        spent.notices = times.notices - was.notices;
        spent.Print(what, SecondsSince(start));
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
        const auto signedIn = std::chrono::steady_clock::now();
        std::printf("journey: resident memory after sign-in: %.0f MB\n", ResidentMegabytes());
        // The first page shows once the reference tables are current (the
        // main frame's loading screen stands there until then) and asks for
        // the most at once: it is pictured once its replies are in, as every
        // page is.
        session.RunUntil(
            [&] {
                MainFrameUI* frame = MainFrameUI::Current();
                return frame && frame->GetActivePage() && !session.FindScreen("MainUI");
            },
            kFirstPageDataSeconds);
        CloseSignalBoxes();
        Settle(kFirstPageDataSeconds);
        std::printf("journey: the first page showed its data %.1f s after sign-in\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - signedIn).count());
        CloseSignalBoxes();
        const std::vector<std::string> before = FiguresOf(Shot(run, "signed-in"));
        // During the session the watch list's prices move within seconds.
        if (during)
            LookUntil([&] { return FiguresOf(Probe()) != before; }, kFrozenDeadlineSeconds);
        CloseSignalBoxes();
        WaitForData(kFirstPageDataSeconds);
        JourneyShot& later = Shot(run, "signed-in-later");
        if (during && FiguresOf(later) == before)
            later.findings.push_back({"frozen", "the watch list", "no figure changed in a few seconds"});
        HoldClock(true);
        Timed("the menus", [&] { WalkMenus(true); });
        HoldClock(false);
        Timed("the dialogs", [&] { WalkDialogs(); });
        HoldClock(true);
        Timed("the K-line periods", [&] { WalkKLinePeriods(); });
        HoldClock(false);
        Timed("the deeper dialogs", [&] { WalkDeeperDialogs(); });
        Timed("the windows", [&] { WalkWindows(); });
        // The pages behind the overviews' links, with the market's clock held
        // while their rows of buttons are pressed, as in the menus.
        HoldClock(true);
        Timed("the overviews' links", [&] { WalkMarketLinks(true); });
        HoldClock(false);
        Timed("the stock kinds", [&] { WalkStockKinds(); });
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
        Control* yes = nullptr;
        session.RunUntil([&] { return (yes = session.Captioned("確定")) != nullptr; }, kOpenSeconds);
        if (yes)
            session.Click(yes);
        const bool out = session.RunUntil([&] { return session.FindScreen("LoginUI") != nullptr; }, kSignInSeconds);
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
    JourneyTimes times;
    // The last shot taken (with its texts), and the print of a shot's page
    // made last (PressPrint), with what it was made of.
    JourneyShot lastShot;
    std::string printKey;
    std::string print;
    std::set<std::string> visited;
    // The screens the run's shots showed, and whether the last shot showed
    // one for the first time; per row of buttons, its last presses in a row
    // that showed none, and the rows the walk left (RowWalked).
    std::set<std::string> screensShown;
    bool lastShowedNew = false;
    std::map<std::string, int> repeatedPresses;
    std::set<std::string> rowsLeft;
    bool signalBoxShot = false;
    int noticesSent = 0;
    std::string heldAt;

    // The address a shot waited on last, for the note of a slow wait.
    std::string lastAwaited;
    // How long the window had asked nothing when it asked again during a wait.
    std::vector<std::pair<double, std::string>> lateAsks;
    // The market is in its session at the time the journey plays.
    bool during = true;
    // The whole walk (MORV_JOURNEY_WALK=whole, as tools/journey walks it),
    // or the test suite's, which walks fewer repeats of a screen the walk
    // has shown already (kRepeatedPresses, WalkStockKinds).
    bool whole = Env("MORV_JOURNEY_WALK", "") == "whole";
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
    ASSERT_TRUE(hour >= 0 && hour < 24 && minute >= 0 && minute < 60) << Env("MORV_JOURNEY_AT", "");
    // Another hour's findings are its own: its runs are named with it.
    char played[16] = "";
    if (hour != 10 || minute != 30)
        std::snprintf(played, sizeof played, "-at%02d%02d", hour, minute);
    session.SetMarketTime(JourneyTradingDayAt(hour, minute));
    during = hour * 60 + minute >= 9 * 60 && hour * 60 + minute < 13 * 60 + 30;
    std::string error;
    ASSERT_TRUE(session.Start(1920, 1080, wantedWidth, wantedHeight, error)) << error;
    int width = 0, height = 0;
    session.WindowSize(width, height);
    if (wantedWidth > 0) {
        ASSERT_EQ(width, wantedWidth);
        ASSERT_EQ(height, wantedHeight);
    }
    run = std::to_string(width) + "x" + std::to_string(height) + played;
    const auto start = std::chrono::steady_clock::now();
    Walk();
    ReportScreensNotShown();
    if (Env("MORV_JOURNEY_RESIZE", "0") == "1") {
        // The same window resized, without signing in again.
        const Size sizes[] = {{"1280x800", 1280, 800}, {"1920x1080", 1920, 1080}, {"1536x864", 1536, 864}};
        for (const Size& size : sizes) {
            HoldMarket(true);
            Settle();
            const JourneyShot before = Probe();
            ASSERT_TRUE(session.Resize(size.width, size.height)) << size.label;
            run = std::string("resized-") + size.label + played;
            Timed(run.c_str(), [&] {
                AwaitReplies();
                AwaitFigures(before);
                JourneyShot& resized = Shot(run, "after-resize");
                // The services' market may move on while the window settles
                // (the walk's hold of it is no real hold): a figure whose
                // place at the new size shows a newer one of its form has
                // moved on. Its place: its box scaled as the window was.
                std::vector<ShapeDisplay::DrawnText> scaled = before.texts;
                if (before.width > 0 && before.height > 0)
                    for (ShapeDisplay::DrawnText& t : scaled) {
                        auto x = [&](int v) { return static_cast<int>(static_cast<long long>(v) * size.width / before.width); };
                        auto y = [&](int v) { return static_cast<int>(static_cast<long long>(v) * size.height / before.height); };
                        t.box = ShapeRect(x(t.box.left), y(t.box.top), x(t.box.right), y(t.box.bottom));
                    }
                CheckFiguresShownAgain(resized, "after the window was resized to " + std::string(size.label), scaled,
                                       resized.texts);
                HoldMarket(false);
                // The menus with the market's clock held, as in the walk.
                HoldClock(true);
                WalkMenus(false);
                HoldClock(false);
                // The watch list's stock, with every tab of its frame.
                CloseSignalBoxes();
                session.Click(MainFrameUI::Current()->GetMenuButton(0));
                AwaitReplies();
                WalkStockPages("resized", {});
                // The whole walk shows every other screen at this size too:
                // the overviews' links, the dialogs, the windows and the
                // warrant's page frame.
                if (whole) {
                    HoldClock(true);
                    WalkMarketTabs();
                    WalkMarketLinks(false);
                    HoldClock(false);
                    WalkDialogs();
                    WalkWindows();
                    WalkWarrant("1109");
                }
                ReportScreensNotShown();
            });
        }
    }
    SignOut();
    times.inputs = session.InputSeconds();
    times.Print("the whole walk", SecondsSince(start));
    {
        std::sort(lateAsks.begin(), lateAsks.end());
        int over = 0;
        for (const auto& gap : lateAsks)
            over += gap.first >= 0.2 ? 1 : 0;
        std::printf("journey: %zu asks after a quiet; %d after 0.2 s or more; the longest quiet %.2f s\n",
                    lateAsks.size(), over, lateAsks.empty() ? 0.0 : lateAsks.back().first);
        // The longest: what a shorter quiet (kQuietSeconds) would picture too early.
        for (size_t i = lateAsks.size() > 5 ? lateAsks.size() - 5 : 0; i < lateAsks.size(); ++i)
            std::printf("journey: a quiet of %.2f s before %s\n", lateAsks[i].first, lateAsks[i].second.c_str());
    }
    ASSERT_TRUE(report->Write());
    std::printf("journey: report in %s/report.html\n", report->Folder().c_str());
    const std::string fresh = NewFindings();
    EXPECT_TRUE(fresh.empty()) << "findings not known before (run, shot, kind, detail):\n" << fresh;
}

}  // namespace
