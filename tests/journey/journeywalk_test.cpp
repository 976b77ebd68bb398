// The walk's checks across shots, on areas and texts made up for the case:
// which notices lie over controls a person reaches for ("covers"), which
// figures a resize or a return to a page loses ("lost"), which figures of
// the first frame after a change of stock are the old stock's ("stale"),
// and which registered screens no walk showed.
#include "journeywalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Details(const JourneyShot& shot, const std::string& kind)
{
    std::vector<std::string> details;
    for (const JourneyFinding& f : shot.findings)
        if (f.kind == kind)
            details.push_back(f.detail);
    return details;
}

ShapeDisplay::DrawnText Text(const std::string& text, int left = 0, int top = 0)
{
    ShapeDisplay::DrawnText t;
    t.text = text;
    t.box = ShapeRect(left, top, left + 60, top + 20);
    return t;
}

// The top bar's buttons at the right of a 1536 wide window, as the notice
// finds them.
const std::vector<JourneyArea> kTopBar = {
    {"MainFrameUI.MenuButton10", ShapeRect(1072, 10, 1171, 54)},
    {"MainFrameUI.BrowseButton", ShapeRect(1190, 10, 1261, 54)},
    {"MainFrameUI.LogoutButton", ShapeRect(1421, 10, 1520, 54)},
    // The watch list under the bar: far larger than a notice.
    {"ViewStockUI.ListPanel", ShapeRect(0, 120, 1536, 864)},
    // A column of buttons, taller than a notice but narrow.
    {"ViewPageframeUI.PageButton3", ShapeRect(1500, 60, 1536, 700)},
};

TEST(JourneyWalk, ANoticeCoversNoControl)
{
    struct Case {
        const char* name;
        ShapeRect box;
        std::vector<std::string> covered;
    };
    const Case cases[] = {
        {"at the top right, over the bar's buttons", ShapeRect(1088, 0, 1536, 160),
         {"NotePopupUI.BgPanel over MainFrameUI.MenuButton10", "NotePopupUI.BgPanel over MainFrameUI.BrowseButton",
          "NotePopupUI.BgPanel over MainFrameUI.LogoutButton",
          "NotePopupUI.BgPanel over ViewPageframeUI.PageButton3"}},
        {"beside every button, over part of the list", ShapeRect(600, 300, 1048, 460), {}},
        {"touching a button's edge only", ShapeRect(600, 54, 1072, 214), {}},
        {"over the narrow column", ShapeRect(1300, 300, 1530, 460), {"NotePopupUI.BgPanel over ViewPageframeUI.PageButton3"}},
        {"hidden: no area", ShapeRect(), {}},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        CheckNothingCovers(shot, {{"NotePopupUI.BgPanel", c.box}}, kTopBar);
        EXPECT_EQ(Details(shot, "covers"), c.covered) << c.name;
    }
}

TEST(JourneyWalk, AResizeKeepsEveryFigure)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        {"the same figures elsewhere", {"+12.35", "1,234", "-0.50%"}, {"-0.50%", "+12.35", "1,234"}, {}},
        {"a figure gone", {"+12.35", "1,234", "43.10"}, {"+12.35", "43.10"}, {"1,234 is gone after a resize"}},
        {"signs dropped", {"+12.35億", "-3.20億", "9.15億"}, {"12.35億", "3.20億", "9.15億"},
         {"+12.35億 reads 12.35億 after a resize", "-3.20億 reads 3.20億 after a resize"}},
        {"a sign turned", {"+0.45"}, {"-0.45"}, {"+0.45 reads -0.45 after a resize"}},
        {"the clock moved on", {"10:31:05", "17,250.32"}, {"10:31:07", "17,250.32"}, {}},
        {"words are no figures", {"主力成本", "2330 台積電"}, {}, {}},
        {"one of two equal figures gone: named once", {"0.00", "0.00", "5"}, {"5"}, {"0.00 is gone after a resize"}},
        {"new figures after are no finding", {"5"}, {"5", "6.10"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<ShapeDisplay::DrawnText> before, after;
        for (const std::string& t : c.before)
            before.push_back(Text(t));
        for (const std::string& t : c.after)
            after.push_back(Text(t, 300, 40));
        JourneyShot shot;
        CheckFiguresKept(shot, "after a resize", before, after);
        EXPECT_EQ(Details(shot, "lost"), c.lost) << c.name;
    }
}

TEST(JourneyWalk, TheFirstFrameAfterAChangeShowsNoOldFigure)
{
    const JourneyStock was{"1194", "甲"}, now{"1104", "乙"};
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> first;
        std::vector<std::string> settled;
        std::vector<std::string> stale;
    };
    const Case cases[] = {
        {"the old close and average at first sight", {"81.20", "80.55", "20", "1,204"},
         {"81.20", "80.55", "20"}, {"109.50", "108.70", "20"}, {"81.20", "80.55"}},
        {"an empty page at first sight", {"81.20", "80.55"}, {}, {"109.50"}, {}},
        {"the new stock's own figures", {"81.20"}, {"109.50"}, {"109.50"}, {}},
        {"a figure both stocks show (an axis step)", {"10.00", "81.20"}, {"10.00"}, {"10.00", "109.50"}, {}},
        {"counts and times are no prices", {"20", "1,204", "10:31:05"}, {"20", "1,204", "10:31:05"}, {"109.50"}, {}},
        {"the old last trade once, though drawn twice", {"81.20"}, {"81.20", "81.20"}, {"109.50"}, {"81.20"}},
    };
    for (const Case& c : cases) {
        JourneyStockView before, first, settled;
        before.pageTexts = c.before;
        first.pageTexts = c.first;
        settled.pageTexts = c.settled;
        JourneyShot shot;
        CheckOldFigures(shot, "AnalyseLegalUI", before, first, settled, was, now);
        std::vector<std::string> shown;
        for (const JourneyFinding& f : shot.findings) {
            EXPECT_EQ(f.kind, "stale") << c.name;
            shown.push_back(f.where);
        }
        EXPECT_EQ(shown, c.stale) << c.name;
    }
}

TEST(JourneyWalk, TheScreensNoShotShowed)
{
    struct Case {
        const char* name;
        std::vector<std::string> screens;  // JourneyShot::screens of each shot
        std::vector<std::string> missing;
    };
    const std::vector<std::string> registered = {"ViewStockUI", "AnalyseSupervisorUI", "AnalyseKUI", "NewsUI"};
    const Case cases[] = {
        {"every screen shown", {"MainFrameUI+ViewStockUI+AnalyseKUI", "MainFrameUI+NewsUI", "AnalyseSupervisorUI"}, {}},
        {"a page never on screen", {"MainFrameUI+ViewStockUI+AnalyseKUI", "MainFrameUI+NewsUI"},
         {"AnalyseSupervisorUI"}},
        {"a name within another is not that screen", {"MainFrameUI+ViewStockUIX+AnalyseKUI+NewsUI"},
         {"AnalyseSupervisorUI", "ViewStockUI"}},
        {"no shot", {}, {"AnalyseKUI", "AnalyseSupervisorUI", "NewsUI", "ViewStockUI"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> shown;
        for (const std::string& screens : c.screens) {
            JourneyShot shot;
            shot.screens = screens;
            for (const std::string& name : ScreensOf(shot))
                shown.insert(name);
        }
        EXPECT_EQ(ScreensNotShown(registered, shown), c.missing) << c.name;
    }
}

}  // namespace
