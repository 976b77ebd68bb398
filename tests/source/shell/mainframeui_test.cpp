// The main frame: its page registry, the jumps between pages, the index
// strip, the search, sign-out and forced sign-out, and the first page shown
// by the main screen controller.
#include "mainframefixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/messageboxui.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/net/schoolstomp.h"
#include "source/shell/loginui.h"
#include "source/shell/mainui.h"
#include "source/shell/viewpageframeliteui.h"

#include <functional>

namespace {

// Adds read-only probes to the fixture: which menu buttons are down, which page class is active,
// which message box is up and what a placeholder page was asked. They give false, "", null or an
// empty list instead of failing, so a test can also use them on a frame that shows no page or box
// yet.
class MainFrameTest : public MainFrameFixture {
protected:
    // The cast also covers a missing control: null or a control of another type counts as not
    // down.
    bool Down(MainFrameUI* frame, int menu) const
    {
        auto* button = dynamic_cast<Button*>(frame->GetMenuButton(menu));
        return button && button->Down;
    }
    // Used beside Down() to prove exclusivity. Down(frame, 7) with a count of 1 means button 7 and
    // no other; a count of 0 means that the active page belongs to no menu button.
    int DownCount(MainFrameUI* frame) const
    {
        int count = 0;
        for (int i = 0; i < MainFrameUI::kMenuButtons; ++i)
            count += Down(frame, i) ? 1 : 0;
        return count;
    }
    // Gives "" when no page is active, so the result can be compared before and after a call even
    // in a frame that never showed a page.
    std::string ActiveClass(MainFrameUI* frame) const
    {
        CustomUI* page = frame->GetActivePage();
        return page ? page->GetClassName() : "";
    }
    // The request of the frame's message box on screen, or null.
    static const MessageBoxRequest* ShownBox(MainFrameUI* frame)
    {
        // The cast turns an absent box into null. The returned pointer refers into the box itself,
        // so read it before anything closes the box.
        auto* box = dynamic_cast<MessageBoxUI*>(frame->GetMessageBoxUI());
        return box && box->IsVisible() ? &box->GetRequest() : nullptr;
    }
    // An empty list has three causes: no entry for the class, a page that is not a placeholder, or
    // a page that was asked nothing. Check the active class as well where the difference matters.
    // CustomStockFrameUI is registered twice, and the tests count on FindPage returning the entry
    // of button 0.
    static std::vector<std::string> Calls(MainFrameUI* frame, const std::string& className)
    {
        MainFrameUI::PageEntry* entry = frame->FindPage(className);
        PlaceholderPageUI* page = entry ? Placeholder(entry->page) : nullptr;
        return page ? page->GetCalls() : std::vector<std::string>();
    }
};

// Opens the frame hidden, so no page has been activated yet. The page objects must already exist
// at this point, but unloaded: eleven entries keyed by menu buttons and eight by private keys make
// the nineteen.
TEST_F(MainFrameTest, TheRegistryHoldsNineteenPagesInOrderAndNoneIsShownAtFirst)
{
    MainFrameUI* frame = OpenFrame(false);
    struct Row {
        const char* className;
        int menu;  // -1: a private key
        bool expand;
        int argument;
    };
    // Row order is registry order. CustomStockFrameUI stands under buttons 0 and 5 with the same
    // class name, so only the argument, 0 or 1, tells the two entries apart.
    const Row rows[] = {
        {"CustomStockFrameUI", 0, true, 0}, {"MarketPageframeUI", 1, true, 0},   {"IndustryPageframeUI", 2, true, 0},
        {"ChoiceStockFrameUI", 3, false, 0}, {"BrokerPageframeUI", 4, true, 0},  {"CustomStockFrameUI", 5, true, 1},
        {"PoolPageFrameUI", 6, false, 0},   {"NewsUI", 7, true, 0},              {"NoteListUI", 8, true, 0},
        {"SettingPageframeUI", 9, true, 0}, {"TopLegalUI", 10, true, 0},         {"ViewBlockUI", -1, false, 0},
        {"IndustryListUI", -1, true, 0},    {"RiseFallUI", -1, true, 0},         {"StockRankingUI", -1, true, 0},
        {"NewHighLowListUI", -1, true, 0},  {"ViewBrowseUI", -1, false, 0},      {"WarrantFlowRankingUI", -1, true, 0},
        {"ViewPageframeLiteUI", -1, false, 0},
    };
    const auto& pages = frame->GetPages();
    // Must stop the test on a mismatch: the loop below indexes rows by the registry's size and
    // would read past the table if the registry were longer.
    ASSERT_EQ(pages.size(), sizeof rows / sizeof rows[0]);
    // Collected so that each new private key can be compared with the earlier ones. Two pages
    // sharing a key could not be told apart by it.
    std::vector<Control*> privateKeys;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(rows[i].className);
        ASSERT_NE(pages[i].page, nullptr);
        EXPECT_STREQ(pages[i].page->GetClassName(), rows[i].className);
        EXPECT_FALSE(pages[i].page->IsLoaded());
        EXPECT_FALSE(pages[i].active);
        EXPECT_EQ(pages[i].expandBoards, rows[i].expand);
        if (rows[i].menu >= 0) {
            EXPECT_EQ(pages[i].key, frame->GetMenuButton(rows[i].menu));
        } else {
            ASSERT_NE(pages[i].key, nullptr);
            // A private key is a real control that is not part of the frame, so it cannot be
            // mistaken for one of the menu buttons.
            EXPECT_FALSE(frame->ContainsControl(pages[i].key));
            for (Control* other : privateKeys)
                EXPECT_NE(other, pages[i].key);
            privateKeys.push_back(pages[i].key);
        }
        // Only placeholders record an argument, so a page of another class skips this check.
        if (PlaceholderPageUI* placeholder = Placeholder(pages[i].page)) {
            EXPECT_EQ(placeholder->GetArgument(), rows[i].argument);
        }
    }
    // The last entry is checked by type and not just by name, because the lite frame is a real
    // page here and other tests call its own methods.
    EXPECT_NE(dynamic_cast<ViewPageframeLiteUI*>(pages.back().page), nullptr);
    EXPECT_EQ(frame->GetActivePage(), nullptr);
    EXPECT_EQ(DownCount(frame), 0);
    EXPECT_EQ(frame->GetCurrentMenuIndex(), -1);
}

// Needs a shown frame and an explicit ShowFirstMenuPage(). The first page is the stock frame of
// button 0, which must be the only button down.
TEST_F(MainFrameTest, APlaceholderPageShowsTheNameOfItsClass)
{
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowFirstMenuPage();
    PlaceholderPageUI* page = Placeholder(frame->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_EQ(page->GetCaption(), "CustomStockFrameUI");
    EXPECT_TRUE(Down(frame, 0));
    EXPECT_EQ(DownCount(frame), 1);
}

// Runs each jump from the first menu page in a fresh frame, then checks the active page, the menu
// state and the exact requests the page received.
TEST_F(MainFrameTest, NavigationShowsThePageAndHandsItTheRequest)
{
    struct Case {
        const char* name;
        std::function<void(MainFrameUI*)> act;
        const char* page;        // active page class afterwards
        int menu;                // current menu index afterwards
        std::vector<std::string> calls;  // what the page was asked, in order
    };
    // kListed reads as 2330 and kEtf as 0050 in the recorded calls. Browsing selects the stock
    // before it sets the list, and a list without a stock still sends "SelectStock " with an empty
    // code. The industry rows expect no calls, because that page reads its request from the frame.
    const Case cases[] = {
        {"market tab", [](MainFrameUI* f) { f->ShowMarketTab(2); }, "MarketPageframeUI", 1, {"SetPage 2"}},
        {"new high/low", [](MainFrameUI* f) { f->ShowNewHighLow(7); }, "NewHighLowListUI", -1, {"SelectGroupById 7"}},
        {"rise/fall", [](MainFrameUI* f) { f->ShowRiseFall("漲停"); }, "RiseFallUI", -1, {"SelectGroupByName 漲停"}},
        {"top legal", [](MainFrameUI* f) { f->ShowTopLegal(3); }, "TopLegalUI", 10, {"ShowPage 3 reset"}},
        {"browse", [](MainFrameUI* f) { f->ShowBrowse(kListed, {kListed, kEtf}); }, "ViewBrowseUI", -1,
         {"SelectStock 2330", "SetBrowseList 2330 0050"}},
        {"browse a list only", [](MainFrameUI* f) { f->ShowBrowse("", {kEtf}); }, "ViewBrowseUI", -1,
         {"SelectStock ", "SetBrowseList 0050"}},
        {"stock, not lite", [](MainFrameUI* f) { f->ShowStock(kListed, false); }, "CustomStockFrameUI", 0,
         {"ShowStock 2330"}},
        {"industry", [](MainFrameUI* f) { f->ShowIndustry("半導體業"); }, "IndustryPageframeUI", 2, {}},
        {"industry of a stock", [](MainFrameUI* f) { f->ShowIndustryOfStock(kWithBond); }, "IndustryPageframeUI", 2,
         {}},
        {"classification", [](MainFrameUI* f) { f->ShowClassification("晶圓代工"); }, "IndustryPageframeUI", 2, {}},
        {"block page by name", [](MainFrameUI* f) { f->ShowPageByName("ViewBlockUI", true); }, "ViewBlockUI", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame for each case keeps the recorded calls and the menu state of one jump out of
        // the next.
        MainFrameUI* frame = OpenFrame(true);
        frame->ShowFirstMenuPage();
        c.act(frame);
        EXPECT_EQ(ActiveClass(frame), c.page);
        EXPECT_EQ(frame->GetCurrentMenuIndex(), c.menu);
        // A page under a private key has menu index -1 and must leave no button down. A menu page
        // must leave exactly its own button down.
        EXPECT_EQ(DownCount(frame), c.menu >= 0 ? 1 : 0);
        if (c.menu >= 0) {
            EXPECT_TRUE(Down(frame, c.menu));
        }
        EXPECT_EQ(Calls(frame, c.page), c.calls);
        // Only the active page is shown.
        for (const MainFrameUI::PageEntry& entry : frame->GetPages()) {
            // Pages that were never opened are still unloaded and are skipped; visibility is
            // compared only for loaded ones.
            if (entry.page && entry.page->IsLoaded()) {
                EXPECT_EQ(entry.page->IsVisible(), entry.page == frame->GetActivePage()) << entry.page->GetClassName();
            }
        }
        frame->Close();
        // The update after Close() lets the manager finish the closing before the next case opens
        // its frame.
        manager->Update(0.0f);
    }
}

// The three jumps run on one frame on purpose, so a value left over from the jump before would
// show. Starting from a stock fills in its code, industry and classification; naming an industry
// clears the classification, and naming a classification clears the industry.
TEST_F(MainFrameTest, TheIndustryJumpsRememberWhatTheIndustryPageReads)
{
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowIndustryOfStock(kWithBond);
    EXPECT_EQ(frame->GetSymbol(), kWithBond);
    EXPECT_EQ(frame->GetIndustryName(), "其他電子");
    EXPECT_EQ(frame->GetClassification(), "組裝代工");
    frame->ShowIndustry("半導體業");
    EXPECT_EQ(frame->GetIndustryName(), "半導體業");
    EXPECT_EQ(frame->GetClassification(), "");
    frame->ShowClassification("連接器");
    EXPECT_EQ(frame->GetIndustryName(), "");
    EXPECT_EQ(frame->GetClassification(), "連接器");
}

// Two kinds of request must be dropped: empty or unknown input in a shown frame, and good input in
// a hidden one.
TEST_F(MainFrameTest, IgnoredNavigationChangesNothing)
{
    struct Case {
        const char* name;
        bool visible;
        std::function<void(MainFrameUI*)> act;
    };
    const Case cases[] = {
        {"empty stock code", true, [](MainFrameUI* f) { f->ShowStock("", false); }},
        {"empty lite code", true, [](MainFrameUI* f) { f->ShowStock("", true); }},
        {"unknown stock's industry", true, [](MainFrameUI* f) { f->ShowIndustryOfStock("9999"); }},
        {"empty industry", true, [](MainFrameUI* f) { f->ShowIndustry(""); }},
        {"empty classification", true, [](MainFrameUI* f) { f->ShowClassification(""); }},
        {"nothing to browse", true, [](MainFrameUI* f) { f->ShowBrowse("", {}); }},
        {"unregistered class", true, [](MainFrameUI* f) { f->ShowPageByName("NoSuchUI", true); }},
        {"hidden frame: stock", false, [](MainFrameUI* f) { f->ShowStock(kListed, false); }},
        {"hidden frame: industry", false, [](MainFrameUI* f) { f->ShowIndustry("半導體業"); }},
        {"hidden frame: industry of a stock", false, [](MainFrameUI* f) { f->ShowIndustryOfStock(kListed); }},
        {"hidden frame: classification", false, [](MainFrameUI* f) { f->ShowClassification("晶圓代工"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainFrameUI* frame = OpenFrame(c.visible);
        // Only a shown frame gets a first page. For a hidden one the active class is "" before the
        // call and must still be "" after it.
        if (c.visible)
            frame->ShowFirstMenuPage();
        const std::string before = ActiveClass(frame);
        c.act(frame);
        EXPECT_EQ(ActiveClass(frame), before);
        // A dropped request must not be remembered either, or the industry page would pick it up
        // when it is opened later.
        EXPECT_EQ(frame->GetIndustryName(), "");
        EXPECT_EQ(frame->GetClassification(), "");
        // The stock frame is already active in the shown cases, so an unchanged class would not
        // reveal an empty code passed on to it. The empty call list does.
        EXPECT_TRUE(Calls(frame, "CustomStockFrameUI").empty());
        frame->Close();
        manager->Update(0.0f);
    }
}

// The lite jump is the exception to the rule that a hidden frame ignores stock requests: with the
// second argument true the page opens in both states.
TEST_F(MainFrameTest, ALiteStockOpensTheLiteFrameOnThatStockAlsoInAHiddenFrame)
{
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "shown frame" : "hidden frame");
        MainFrameUI* frame = OpenFrame(visible);
        frame->ShowStock(kListed, true);
        auto* lite = dynamic_cast<ViewPageframeLiteUI*>(frame->GetActivePage());
        ASSERT_NE(lite, nullptr);
        EXPECT_TRUE(lite->IsVisible());
        EXPECT_EQ(lite->GetSelectedCode(), kListed);
        // The frame's remembered code was taken.
        EXPECT_EQ(frame->GetSymbol(), "");
        // The lite frame is registered under a private key, so opening it leaves no menu button
        // selected.
        EXPECT_EQ(frame->GetCurrentMenuIndex(), -1);
        EXPECT_EQ(DownCount(frame), 0);
        frame->Close();
        manager->Update(0.0f);
    }
}

// A link target starting with # leads to the industry of the stock, a plain code to the stock
// itself, and a target that is neither leaves the lite frame open.
TEST_F(MainFrameTest, DescriptionLinksOpenTheIndustryOrTheStock)
{
    struct Case {
        const char* target;
        const char* page;  // active afterwards
        const char* industry;
    };
    const Case cases[] = {
        {"#2317", "IndustryPageframeUI", "其他電子"},
        {"2317", "CustomStockFrameUI", ""},
        {"fill", "ViewPageframeLiteUI", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        MainFrameUI* frame = OpenFrame(true);
        // The lite frame starts on 2330 while the links name 2317, so a jump that used the
        // selected stock instead of the link target would give the wrong industry.
        frame->ShowStock(kListed, true);
        auto* lite = dynamic_cast<ViewPageframeLiteUI*>(frame->GetActivePage());
        ASSERT_NE(lite, nullptr);
        Control* viewer = lite->GetDescriptionViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->handlers.onLink);
        // Calls the viewer's link handler directly, so the test depends neither on the description
        // text nor on where a link is drawn.
        viewer->handlers.onLink(viewer, c.target);
        EXPECT_EQ(ActiveClass(frame), c.page);
        EXPECT_EQ(frame->GetIndustryName(), c.industry);
        frame->Close();
        manager->Update(0.0f);
    }
}

// Walks one frame through a repeated click, a switch to another menu page, a jump to a private key
// and the way back, so the order of the steps matters.
TEST_F(MainFrameTest, MenuButtonsSwitchPagesAndHideTheOthersWithTheirChildren)
{
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowFirstMenuPage();
    CustomUI* first = frame->GetActivePage();
    // A child screen of the first page.
    auto* child = new TestScreen(Layout("child.xml", {{"BasePanel", 0, 0, 100, 100}}));
    ASSERT_TRUE(child->Open(true));
    // Shown before the switch; otherwise the later check that it is hidden would pass without the
    // frame doing anything.
    child->SetVisible(true);
    first->GetChildren().Add(child);

    // The pressed button again: nothing changes.
    Click(frame->GetMenuButton(0));
    EXPECT_EQ(frame->GetActivePage(), first);
    EXPECT_TRUE(child->IsVisible());

    Click(frame->GetMenuButton(7));
    EXPECT_EQ(ActiveClass(frame), "NewsUI");
    EXPECT_EQ(frame->GetCurrentMenuIndex(), 7);
    EXPECT_TRUE(Down(frame, 7));
    EXPECT_EQ(DownCount(frame), 1);
    // Leaving the page hides its child screens too. The child is in the page's child list and is
    // not hidden by name here.
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(child->IsVisible());

    // A private key clears the menu selection.
    frame->ShowNewHighLow(1);
    EXPECT_EQ(DownCount(frame), 0);
    EXPECT_EQ(frame->GetCurrentMenuIndex(), -1);
    // The menu page last shown through ShowPage comes back.
    frame->ShowCurrentPage(false);
    // The first page returns although button 7 was clicked in between: neither that click nor the
    // jump to the private key replaces the page that ShowCurrentPage() goes back to.
    EXPECT_EQ(ActiveClass(frame), "CustomStockFrameUI");
}

// A page that keeps a screen outside its child list (as the chart wall keeps
// its cells) and hides it in its own HideAllChildren.
class PageWithOwnScreens : public PlaceholderPageUI {
public:
    // Passes on the class name under which the test below registers this page.
    explicit PageWithOwnScreens(UI* own) : PlaceholderPageUI("NewsUI"), own_(own) {}
    // Hides the extra screen first and then calls the base version, which is still needed for the
    // screens in the child list.
    void HideAllChildren() override
    {
        own_->SetVisible(false);
        PlaceholderPageUI::HideAllChildren();
    }

private:
    // Borrowed, not owned: the page never deletes it, so it must stay alive as long as
    // HideAllChildren() can be called.
    UI* own_;
};

// Proves that the frame calls the virtual HideAllChildren() of the page it leaves. Walking the
// child list from outside would miss a screen held only in a member.
TEST_F(MainFrameTest, LeavingAPageRunsThatPagesOwnHidingOfItsScreens)
{
    auto* own = new TestScreen(Layout("own.xml", {{"BasePanel", 0, 0, 100, 100}}));
    ASSERT_TRUE(own->Open(true));
    // Must come before OpenFrame(), because the frame creates its page objects when it opens and
    // would otherwise already hold the usual NewsUI page.
    PageFactory::Register("NewsUI", [own](const PageFactory::Args&) -> CustomUI* { return new PageWithOwnScreens(own); });
    // Clears the registration in a destructor, so it also happens when an ASSERT leaves the test
    // early. The registered function captures this test's screen and must not be used by later
    // tests.
    struct Unregister {
        ~Unregister() { PageFactory::Register("NewsUI", nullptr); }
    } unregister;
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowFirstMenuPage();
    Click(frame->GetMenuButton(7));
    // Makes sure the registered page is really the one in use before its hiding is judged.
    ASSERT_NE(dynamic_cast<PageWithOwnScreens*>(frame->GetActivePage()), nullptr);
    // Shown only once its page is active, so the switch back to button 0 is what has to hide it.
    own->SetVisible(true);
    Click(frame->GetMenuButton(0));
    EXPECT_FALSE(frame->FindPage("NewsUI")->page->IsVisible());
    EXPECT_FALSE(own->IsVisible()) << "the page's own screens are hidden with it";
}

// Checks the strip's visibility, its board setting and the resulting page area together, since the
// page's position depends on whether the strip shows.
TEST_F(MainFrameTest, TheSettingsPageHidesTheIndexStripAndPagesSetItsBoards)
{
    MainFrameUI* frame = OpenFrame(true);
    struct Case {
        int menu;
        bool stripShown;
        const char* expand;
    };
    // The cases share one frame, so order counts: button 9 hides the strip and button 6 after it
    // must bring the strip back. The digit after Expand repeats the expandBoards value of the
    // page's registry entry, and the settings page still sends it although its strip is hidden.
    const Case cases[] = {
        {0, true, "Expand 1"}, {3, true, "Expand 0"}, {9, false, "Expand 1"},
        {6, true, "Expand 0"}, {7, true, "Expand 1"},
    };
    Control* top = Named(frame, "TopPanel");
    ASSERT_NE(top, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        Click(frame->GetMenuButton(c.menu));
        CustomUI* strip = frame->GetIndexStrip();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->IsVisible(), c.stripShown);
        ASSERT_NE(Placeholder(strip), nullptr);
        // The strip keeps the calls of the earlier cases too, so only the last one belongs to this
        // click.
        EXPECT_EQ(Placeholder(strip)->GetCalls().back(), c.expand);
        // The page starts below the top bar and the strip when it shows.
        const ShapeRect content = frame->GetContentRect();
        // A hidden strip takes no room: the page then starts directly at the lower edge of the top
        // bar.
        const int stripHeight = c.stripShown ? strip->GetClientSize().y : 0;
        EXPECT_EQ(content.top, top->Top + top->Height + stripHeight);
        CustomUI* page = frame->GetActivePage();
        ASSERT_NE(page, nullptr);
        // The page must fill the content area from top to bottom, so a change to the area has to
        // reach the page's position and its height.
        EXPECT_EQ(page->GetPosition().y, content.top);
        EXPECT_EQ(page->GetClientSize().y, content.bottom - content.top);
    }
}

// A hidden frame still opens a page asked for by class name, but lays it out differently. The area
// starts at the upper edge of the top bar, where a shown frame would add the bar's height and that
// of a visible strip.
TEST_F(MainFrameTest, AHiddenFramesPageAreaStartsAtTheTopBarAndHasNoStrip)
{
    MainFrameUI* frame = OpenFrame(false);
    frame->ShowPageByName("ViewBlockUI", true);
    EXPECT_EQ(ActiveClass(frame), "ViewBlockUI");
    Control* top = Named(frame, "TopPanel");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(frame->GetContentRect().top, top->Top);
    ASSERT_NE(frame->GetIndexStrip(), nullptr);
    EXPECT_FALSE(frame->GetIndexStrip()->IsVisible());
    EXPECT_EQ(frame->GetActivePage()->GetPosition().y, top->Top);
}

// The dialog hands back a whole line of text. "2330 晶元電" is cut at the blank to 2330, and "2317"
// has no blank and is used whole. A cancelled dialog opens nothing, even with a line chosen.
TEST_F(MainFrameTest, TheSearchOpensTheCodeBeforeTheFirstBlank)
{
    struct Case {
        const char* line;
        int result;
        const char* opened;  // "" for none
    };
    const Case cases[] = {
        {"2330 晶元電", UI::kResultOk, "2330"},
        {"2317", UI::kResultOk, "2317"},
        {"2330 晶元電", UI::kResultCancel, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MainFrameUI* frame = OpenFrame(true);
        frame->ShowFirstMenuPage();
        Click(Named(frame, "SearchButton"));
        CustomUI* dialog = frame->GetSearchDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsModal());
        ASSERT_NE(Placeholder(dialog), nullptr);
        Placeholder(dialog)->SetChosenLine(c.line);
        // Reports the result straight to the frame, in place of a user closing the dialog. The
        // chosen line must be set before this, as the frame reads it here.
        frame->OnChildClosed(dialog, c.result);
        const std::vector<std::string> calls = Calls(frame, "CustomStockFrameUI");
        // Looks at the first character: an empty string starts with the terminator and so means
        // that no stock is expected.
        if (*c.opened) {
            EXPECT_EQ(calls, std::vector<std::string>{std::string("ShowStock ") + c.opened});
        } else {
            EXPECT_TRUE(calls.empty());
        }
        frame->Close();
        manager->Update(0.0f);
    }
}

// The search button first offers the search as an event to other screens. The frame opens its own
// dialog only if none of them marks the event as handled.
TEST_F(MainFrameTest, ASearchTakenByAnotherScreenOpensNoDialog)
{
    MainFrameUI* frame = OpenFrame(true);
    TestScreen* other = Open({{"BasePanel", 0, 0, 100, 100}});
    int asked = 0;
    other->onEvent = [&asked](const UIEvent& event, bool* handled) {
        // Other events pass through unhandled, so this screen takes nothing but the search, and
        // the counter shows that it was asked exactly once.
        if (event.id != kEventSearch)
            return;
        ++asked;
        *handled = true;
    };
    Click(Named(frame, "SearchButton"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(frame->GetSearchDialog(), nullptr);
}

// Sign-out runs on a timer: the trigger sets it to kLogoutDelay, and a later update closes the
// frame and opens the sign-in screen.
TEST_F(MainFrameTest, SignOutOpensTheSignInScreenATenthOfASecondLater)
{
    struct Case {
        const char* name;
        std::function<void(MainFrameUI*)> act;
        bool logsOut;
    };
    // Only the "log_out" box depends on the answer. The "kick_out" box signs out even on Cancel,
    // and a forced sign-out without a text starts the timer with no box at all.
    const Case cases[] = {
        {"logout confirmed",
         [](MainFrameUI* f) {
             MessageBoxRequest request;
             request.tag = "log_out";
             f->OnMessageBoxResult(request, UI::kResultOk);
         },
         true},
        {"logout declined",
         [](MainFrameUI* f) {
             MessageBoxRequest request;
             request.tag = "log_out";
             f->OnMessageBoxResult(request, UI::kResultCancel);
         },
         false},
        {"kick-out box, any answer",
         [](MainFrameUI* f) {
             MessageBoxRequest request;
             request.tag = "kick_out";
             f->OnMessageBoxResult(request, UI::kResultCancel);
         },
         true},
        {"forced sign-out without a text",
         [](MainFrameUI*) { EXPECT_TRUE(UI::SendEventToCurrent(kMsgForcedSignOut, 0, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainFrameUI* frame = OpenFrame(true);
        manager->Update(0.0f);  // the first frame after showing has no time step
        c.act(frame);
        if (!c.logsOut) {
            // Zero means that the timer is not running, so a declined logout leaves the frame as
            // it was.
            EXPECT_EQ(frame->GetLogoutTimer(), 0.0f);
            frame->Close();
            manager->Update(0.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(frame->GetLogoutTimer(), MainFrameUI::kLogoutDelay);
        // The two steps lie on either side of the delay: at 0.05 s the frame must still be open,
        // and at 0.11 s in total it must be gone with the sign-in screen already visible.
        manager->Update(0.05f);
        EXPECT_FALSE(frame->IsClosing());
        EXPECT_TRUE(ScreensNamed("LoginUI").empty());
        manager->Update(0.06f);
        EXPECT_TRUE(ScreensNamed("MainFrameUI").empty());
        const std::vector<UI*> login = ScreensNamed("LoginUI");
        ASSERT_EQ(login.size(), 1u);
        EXPECT_TRUE(login[0]->IsVisible());
        EXPECT_EQ(MainFrameUI::Current(), nullptr);
        // Closed here because the next case expects no sign-in screen at its start and exactly one
        // at its end.
        login[0]->Close();
        manager->Update(0.0f);
    }
}

// With a text the event only opens the "kick_out" box and the timer stays at zero; the answer to
// the box is what starts it.
TEST_F(MainFrameTest, AForcedSignOutWithATextAsksFirst)
{
    MainFrameUI* frame = OpenFrame(true);
    UIEvent event(kMsgForcedSignOut, 0, 0, nullptr);
    event.text = "您的帳號已在其他裝置登入";
    EXPECT_TRUE(manager->SendEvent(event));
    EXPECT_EQ(frame->GetLogoutTimer(), 0.0f);
    const MessageBoxRequest* box = ShownBox(frame);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag, "kick_out");
    EXPECT_EQ(box->text, event.text);

    // A hidden frame leaves the event to others.
    MainFrameUI* hidden = OpenFrame(false);
    (void)hidden;
    // Now both frames are hidden. SendEvent() must return false, which shows that neither of them
    // took the event.
    frame->SetVisible(false);
    EXPECT_FALSE(manager->SendEvent(event));
}

// The tag matters as much as the text, since OnMessageBoxResult() decides by it what an answer
// means. The box needs a Cancel button because declining must be possible, and nothing is timed
// until the answer arrives.
TEST_F(MainFrameTest, TheLogoutButtonAsksWithItsOwnText)
{
    MainFrameUI* frame = OpenFrame(true);
    Click(Named(frame, "LogoutButton"));
    const MessageBoxRequest* box = ShownBox(frame);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag, "log_out");
    EXPECT_EQ(box->text, StringPreset::GetString(1013));
    EXPECT_EQ(box->mode, MessageBoxRequest::kOkCancel);
    EXPECT_EQ(frame->GetLogoutTimer(), 0.0f);
}

// ---- the main screen controller ----

bool g_tablesCurrent = false;

// Puts the controller's ready check under the test's control, so a test decides when the tables
// count as current.
class MainUITest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // Reset for each test, because the variable outlives the fixture and a test before may
        // have left it true.
        g_tablesCurrent = false;
        MainUI::SetReadyCheck([] { return g_tablesCurrent; });
    }
    void TearDown() override
    {
        // Removes the check before the base fixture is torn down, so it does not stay installed
        // for tests that do not use this class.
        MainUI::SetReadyCheck(nullptr);
        MainFrameTest::TearDown();
    }
    // Gives null both for no controller and for more than one, so a non-null result also proves
    // that there is exactly one.
    MainUI* Controller() const
    {
        const std::vector<UI*> found = ScreensNamed("MainUI");
        return found.size() == 1 ? dynamic_cast<MainUI*>(found[0]) : nullptr;
    }
};

// Opening the frame hidden creates no controller; the first SetVisible(true) does. Hiding and
// showing the frame again must not add a second while the first is still waiting for the tables.
TEST_F(MainUITest, TheFirstShowingOpensTheControllerOnce)
{
    MainFrameUI* frame = OpenFrame(false);
    EXPECT_EQ(Controller(), nullptr);
    frame->SetVisible(true);
    ASSERT_NE(Controller(), nullptr);
    frame->SetVisible(false);
    frame->SetVisible(true);
    EXPECT_EQ(ScreensNamed("MainUI").size(), 1u);
}

// Two gates follow each other. Current tables end the pending school start but show no page yet;
// only the battery message after that brings up the first page.
TEST_F(MainUITest, NothingStartsUntilTheTablesAreCurrentAndTheBatteryListShowsTheFirstPage)
{
    MainFrameUI* frame = OpenFrame(true);
    MainUI* controller = Controller();
    ASSERT_NE(controller, nullptr);
    Run(2.0f);
    EXPECT_TRUE(controller->IsSchoolStartPending());
    EXPECT_EQ(frame->GetActivePage(), nullptr);
    EXPECT_EQ(DownCount(frame), 0);

    g_tablesCurrent = true;
    Run(0.1f);
    EXPECT_FALSE(controller->IsSchoolStartPending());
    EXPECT_EQ(frame->GetActivePage(), nullptr);

    // Whatever the battery list's code, the first page shows.
    manager->PostMessage(SchoolStomp::kMsgBattery, 9038, 0, nullptr);
    // The posted message waits in the queue until this update delivers it. With its work done the
    // controller closes itself, as the last check shows.
    manager->Update(0.0f);
    EXPECT_EQ(ActiveClass(frame), "CustomStockFrameUI");
    EXPECT_TRUE(Down(frame, 0));
    EXPECT_TRUE(ScreensNamed("MainUI").empty());
}

// The fallback for a battery message that never comes. The tables are current from the start, so
// only the deadline is left to wait for.
TEST_F(MainUITest, WithoutTheBatteryListTheFirstPageShowsAfterTheDeadline)
{
    MainFrameUI* frame = OpenFrame(true);
    g_tablesCurrent = true;
    // Stops one second short of the deadline. The 1.5 s run below then ends half a second past it,
    // which leaves some slack for the size of the steps.
    Run(MainUI::kBatteryDeadline - 1.0f, 0.25f);
    EXPECT_EQ(frame->GetActivePage(), nullptr);
    ASSERT_NE(Controller(), nullptr);
    Run(1.5f, 0.25f);
    EXPECT_EQ(ActiveClass(frame), "CustomStockFrameUI");
    EXPECT_TRUE(ScreensNamed("MainUI").empty());
}

// With no main frame there is no page to show, but the battery message must still end the
// controller and not leave it open.
TEST_F(MainUITest, WithoutAFrameTheControllerStillCloses)
{
    auto* controller = new MainUI;
    ASSERT_TRUE(controller->Open(true));
    controller->SetVisible(true);
    g_tablesCurrent = true;
    // Lets the controller see the current tables before the battery message is posted, the same
    // order as in the test with a frame.
    manager->Update(0.0f);
    manager->PostMessage(SchoolStomp::kMsgBattery, 0, 0, nullptr);
    manager->Update(0.0f);
    EXPECT_TRUE(ScreensNamed("MainUI").empty());
}

} // namespace

namespace {

// Every widget the frames bind by name is in their layouts with its type.
TEST_F(MainFrameTest, EveryBoundWidgetIsThereWithItsType)
{
    enum class Kind { Any, Label, Button, Html };
    // A dynamic_cast of null gives null, so a missing control fails for the typed kinds as well as
    // for Any, which asks only that a control exists.
    auto is = [](Control* control, Kind kind) {
        switch (kind) {
        case Kind::Any: return control != nullptr;
        case Kind::Label: return dynamic_cast<Label*>(control) != nullptr;
        case Kind::Button: return dynamic_cast<Button*>(control) != nullptr;
        case Kind::Html: return dynamic_cast<HTMLViewer*>(control) != nullptr;
        }
        return false;
    };
    struct Case {
        const char* layout;
        // A function and not a ready object, so a screen is created only when its turn comes and
        // is closed before the next one.
        std::function<CustomUI*()> make;
        std::vector<std::pair<std::string, Kind>> names;
    };
    std::vector<std::pair<std::string, Kind>> frameNames = {
        {"BasePanel", Kind::Any},        {"BgPanel", Kind::Any},         {"TopPanel", Kind::Any},
        {"TitleLabel", Kind::Label},     {"FpsLabel", Kind::Label},      {"BrowseButton", Kind::Button},
        {"LogoutButton", Kind::Button},  {"SearchButton", Kind::Button}, {"EyeButton", Kind::Button},
    };
    // Names are built from the same constant the frame uses, so a raised button count fails here
    // until the layout has the added buttons.
    for (int i = 0; i < MainFrameUI::kMenuButtons; ++i)
        frameNames.emplace_back("MenuButton" + std::to_string(i), Kind::Button);
    std::vector<std::pair<std::string, Kind>> pageFrameNames = {
        {"BasePanel", Kind::Any},      {"BgPanel", Kind::Any},       {"BgBasePanel", Kind::Any},
        {"StockListPanel", Kind::Any}, {"TopPanel", Kind::Any},      {"DescriptionViewer", Kind::Html},
        {"PlusButton", Kind::Button},  {"AddButton", Kind::Button},
    };
    for (int i = 0; i < ViewPageframeUI::kPageButtons; ++i)
        pageFrameNames.emplace_back("PageButton" + std::to_string(i), Kind::Button);
    const Case cases[] = {
        {"mainframeui.xml", [] { return new MainFrameUI; }, frameNames},
        {"mainui.xml", [] { return new MainUI; }, {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}}},
        {"viewpageframeui.xml", [] { return new ViewPageframeUI; }, pageFrameNames},
        {"placeholderpageui.xml", [] { return new PlaceholderPageUI("AnalyseKUI"); },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"NameLabel", Kind::Label}, {"CallLabel", Kind::Label}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        CustomUI* screen = c.make();
        // Ties the table to the class: without this a screen could load another layout than the
        // row names and still pass the checks below.
        EXPECT_EQ(screen->GetLayoutFile(), c.layout);
        // The layout's objects are looked up in the opened screen, so a failed Open() ends the
        // test here.
        ASSERT_TRUE(screen->Open(false));
        for (const auto& name : c.names) {
            const YRObject* object = screen->GetProject().FindObject(name.first);
            // Has to stop the test, because the next line calls GetControl() through this pointer.
            ASSERT_NE(object, nullptr) << name.first;
            EXPECT_TRUE(is(object->GetControl(), name.second)) << name.first;
        }
        screen->Close();
        manager->Update(0.0f);
    }
}

} // namespace
