// The settings page frame with its settings, help and mail pages against the
// local services: the factory's page, the tabs and the pages they load and
// hide, the release notes of this version, the social page in the browser,
// the switches saved to the profile, the content area after a resize, the
// help topics from the string table and the selected title as drawn.
#include "accountfixture.h"

#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "platform/shellopen.h"
#include "source/dialogs/changepasswordui.h"
#include "source/dialogs/dialogpages.h"
#include "source/dialogs/helpui.h"
#include "source/dialogs/settingmailui.h"
#include "source/dialogs/settingpageframeui.h"
#include "source/dialogs/settingui.h"
#include "source/frame/pagefactory.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

namespace {

// Shared fixture for the frame's tests. OpenFrame yields a shown frame, PressTab drives it as a
// mouse would, and PageOf, Down and ProfileValue read back what happened. HelpUITest below builds
// on it.
class SettingPageframeUITest : public AccountDialogsTest {
protected:
    void SetUp() override
    {
        AccountDialogsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked again here before more is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Stands in for the browser: the target is recorded and true reports a successful launch.
        ShellOpen::SetLauncher([this](const std::string& target) {
            launched.push_back(target);
            return true;
        });
    }
    void TearDown() override
    {
        // The launcher holds this fixture's pointer and is kept outside it, so it is cleared
        // before the fixture goes away.
        ShellOpen::SetLauncher(nullptr);
        // Replaces the creator that RegisterDialogPages put under this name, so that it does not
        // carry over into a later test.
        PageFactory::Register("SettingPageframeUI", nullptr);
        AccountDialogsTest::TearDown();
    }

    // Returns null, with a failure already recorded, when the factory makes no page or one of
    // another type. Callers therefore assert on the result before using it.
    SettingPageframeUI* OpenFrame()
    {
        RegisterDialogPages();
        auto* frame = dynamic_cast<SettingPageframeUI*>(PageFactory::Create("SettingPageframeUI"));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return nullptr;
        EXPECT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        return frame;
    }

    // Sends the mouse release to the tab itself, so the page shown and the button states come from
    // the frame's own handling and not from a direct selection.
    static void PressTab(SettingPageframeUI* frame, const char* name)
    {
        Control* tab = Named(frame, name);
        tab->OnMouseUp(0, 1, 1, false);
    }

    template <class T>
    static T* PageOf(SettingPageframeUI* frame, size_t index)
    {
        // The index is the place in GetEntries, not the number in the tab's name: settings is 0
        // with FuncButton0, help is 1 with FuncButton2, mail is 2 with FuncButton3. The cast gives
        // null when the page has another type, but the index itself is not checked.
        return dynamic_cast<T*>(frame->GetEntries()[index].page);
    }

    static bool Down(SettingPageframeUI* frame, const char* name)
    {
        auto* button = dynamic_cast<Button*>(Named(frame, name));
        return button && button->Down;
    }

    // Reads the file on disk and not the profile object, so a change shows up here after it was
    // saved. For a file holding <ShowFX>abc</ShowFX> the key ShowFX gives abc. A found value ends
    // before the next '<', so it can never equal the "<absent>" marker.
    std::string ProfileValue(const char* key)
    {
        const std::string text = TempFolder::Read(userFolder / "user_profile.xml");
        const std::string open = std::string("<") + key + ">";
        const size_t at = text.find(open);
        if (at == std::string::npos)
            return "<absent>";
        const size_t start = at + open.size();
        return text.substr(start, text.find('<', start) - start);
    }

    // Targets in the order they were launched.
    std::vector<std::string> launched;
};

TEST_F(SettingPageframeUITest, TheFactoryMakesTheFrameWhichOpensOnTheSettingsTab)
{
    // Signing in comes before the frame opens, since the account label is expected to name the
    // signed-in account.
    SignIn();
    SettingPageframeUI* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    // The version is written out here and again in the notes' path in the tests below, so these
    // must change together with the program's version.
    EXPECT_EQ(dynamic_cast<Label*>(Named(frame, "VersionLabel"))->Caption, StringPreset::GetString(9102, "2.0.3"));
    EXPECT_EQ(dynamic_cast<Label*>(Named(frame, "AccountLabel"))->Caption, "demo01");
    // Fatal on a wrong count, because PageOf indexes the entries without a bounds check.
    ASSERT_EQ(frame->GetEntries().size(), 3u);
    auto* settings = PageOf<SettingUI>(frame, 0);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(frame->GetShownPage(), settings);
    EXPECT_TRUE(settings->IsVisible());
    EXPECT_TRUE(Down(frame, "FuncButton0"));
    // The other pages load on their first selection only.
    EXPECT_FALSE(PageOf<HelpUI>(frame, 1)->IsLoaded());
    EXPECT_FALSE(PageOf<SettingMailUI>(frame, 2)->IsLoaded());
}

TEST_F(SettingPageframeUITest, TheMainFramesSettingsMenuShowsTheRealPageOverItsContentArea)
{
    RegisterDialogPages();
    // The check is static and outlives this test's objects, so it is set before the main frame
    // opens and reset at the end.
    MainUI::SetReadyCheck([] { return true; });
    auto* main = new MainFrameUI;
    ASSERT_TRUE(main->Open(true));
    main->SetVisible(true);
    Run(0.1f);
    main->ShowPageByName("SettingPageframeUI", true);
    auto* frame = dynamic_cast<SettingPageframeUI*>(main->GetActivePage());
    ASSERT_NE(frame, nullptr) << "not a placeholder";
    EXPECT_TRUE(frame->IsVisible());
    CustomUI* settings = frame->GetShownPage();
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->GetClassName(), "SettingUI");
    // Placed by the main frame, the frame lays its page over its content area.
    Control* content = Named(frame, "BgBasePanel");
    Control* bg = Named(frame, "BgPanel");
    // Right and bottom edges are compared as sums, so the content area may start anywhere but must
    // end exactly where the background does.
    EXPECT_EQ(content->Left + content->Width, bg->Left + bg->Width);
    EXPECT_EQ(content->Top + content->Height, bg->Top + bg->Height);
    EXPECT_EQ(settings->GetPosition().y, content->Top);
    EXPECT_EQ(settings->GetClientSize().y, content->Height);
    // Another menu page hides the settings and the page it showed.
    main->ShowPageByName("NoteListUI", true);
    EXPECT_FALSE(frame->IsVisible());
    EXPECT_FALSE(settings->IsVisible());
    main->Close();
    Run(0.1f);
    MainUI::SetReadyCheck(nullptr);
}

TEST_F(SettingPageframeUITest, TabsSwitchPagesAndHideTheOthersWithTheirDialogs)
{
    SettingPageframeUI* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto* settings = PageOf<SettingUI>(frame, 0);
    auto* help = PageOf<HelpUI>(frame, 1);
    auto* mail = PageOf<SettingMailUI>(frame, 2);
    // The settings page's password dialog is open when another tab is pressed.
    Named(settings, "ChangePwdButton")->OnClick();
    ChangePasswordUI* dialog = settings->GetChangePasswordDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    // Help comes twice in a row: pressing the tab that is already selected must leave its page
    // shown and its button down, not toggle them.
    const struct {
        const char* tab;
        CustomUI* shown;
    } steps[] = {{"FuncButton2", help}, {"FuncButton2", help}, {"FuncButton3", mail}, {"FuncButton0", settings}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tab);
        PressTab(frame, step.tab);
        EXPECT_EQ(frame->GetShownPage(), step.shown);
        // The casts give the list one element type; the three pointers have different classes and
        // the list could not be deduced without them.
        for (CustomUI* page : {static_cast<CustomUI*>(settings), static_cast<CustomUI*>(help),
                               static_cast<CustomUI*>(mail)})
            EXPECT_EQ(page->IsVisible(), page == step.shown) << page->GetClassName();
        // Exactly the pressed tab is down. The names are compared as strings, because comparing
        // two const char pointers would compare addresses.
        for (const char* tab : {"FuncButton0", "FuncButton2", "FuncButton3"})
            EXPECT_EQ(Down(frame, tab), std::string(tab) == step.tab) << tab;
        // Checked after each step, so the dialog must also stay closed when the last step returns
        // to the settings page.
        EXPECT_FALSE(dialog->IsVisible());
    }
    // Hidden, nothing shows; shown again, the settings tab whatever came last.
    PressTab(frame, "FuncButton3");
    // The mail tab is selected before hiding, so the return to settings below cannot be mistaken
    // for the last tab being kept.
    frame->SetVisible(false);
    EXPECT_EQ(frame->GetShownPage(), nullptr);
    EXPECT_FALSE(mail->IsVisible());
    EXPECT_FALSE(Down(frame, "FuncButton3"));
    frame->SetVisible(true);
    EXPECT_EQ(frame->GetShownPage(), settings);
    EXPECT_TRUE(settings->IsVisible());
}

TEST_F(SettingPageframeUITest, TheVersionLabelShowsThisVersionsNotesEscapedLineByLine)
{
    // Both line endings give one break, and the last line gets its break whether or not a newline
    // ends it: "a\nb\n" gives two breaks, not three. Markup characters come out as entities.
    const struct {
        const char* body;
        const char* markup;
    } cases[] = {
        {"a\r\nb\r\nc", "<p align=left><font size=-4>a<br>b<br>c<br></font></p>"},
        {"a\nb\n", "<p align=left><font size=-4>a<br>b<br></font></p>"},
        {"<b>x</b> & \"y\"", "<p align=left><font size=-4>&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;<br></font></p>"},
    };
    SettingPageframeUI* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::string body;
        // The body goes inside a JSON string, so line ends, quotes and backslashes are escaped
        // first: a real newline becomes a backslash and an n. Other control characters are not
        // handled, so a new case must not contain them.
        for (const char* p = c.body; *p; ++p) {
            if (*p == '\r' || *p == '\n' || *p == '"' || *p == '\\')
                body += *p == '\r' ? "\\r" : *p == '\n' ? "\\n" : *p == '"' ? "\\\"" : "\\\\";
            else
                body += *p;
        }
        ASSERT_TRUE(services->ScriptReply("/files/notes/2.0.3.txt", R"({"body":")" + body + "\"}"));
        Named(frame, "VersionLabel")->OnClick();
        // The box appears once the reply has arrived, not during the click, so the loop has to be
        // pumped until then.
        ASSERT_TRUE(PumpUntil([&] { return VisibleBox(frame) != nullptr; }));
        EXPECT_EQ(BoxText(frame), c.markup);
        EXPECT_EQ(BoxTag(frame), "");
        // The box must be gone before the next case; otherwise its wait would end at once on the
        // old box and compare the old text.
        Answer(frame, "OkButton");
    }
    // One request per click: the notes are fetched again each time, which is also what lets each
    // case see its own reply.
    EXPECT_EQ(services->Requests("/files/notes/*").size(), 3u);
}

TEST_F(SettingPageframeUITest, AFailedFetchShowsNothingAndHostileNotesStayText)
{
    SettingPageframeUI* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(services->ScriptReply("/files/notes/2.0.3.txt", R"({"status":500})"));
    Named(frame, "VersionLabel")->OnClick();
    // There is no box to wait for here, so everything pending is settled first; checking straight
    // after the click would pass before the reply came.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(VisibleBox(frame), nullptr);
    // A megabyte of markup in many lines: shown as text, every tag escaped.
    std::string hostile;
    // The text is already in JSON form: the doubled backslash leaves an escaped newline, and there
    // are no double quotes to escape. Each line adds 48 characters, so the loop ends after 21846
    // lines with 1048608.
    while (hostile.size() < (1u << 20))
        hostile += "<script>alert(1)</script><a href='x'>&amp;</a>\\n";
    ASSERT_TRUE(services->ScriptReply("/files/notes/2.0.3.txt", R"({"body":")" + hostile + "\"}"));
    Named(frame, "VersionLabel")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(frame) != nullptr; }));
    const std::string shown = BoxText(frame);
    EXPECT_EQ(shown.find("<script"), std::string::npos);
    EXPECT_EQ(shown.find("<a "), std::string::npos);
    // The escaped tag must be present, since an empty box would also pass the two checks before
    // this one.
    EXPECT_NE(shown.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(SettingPageframeUITest, TheSocialButtonOpensItsPageInTheBrowser)
{
    SettingPageframeUI* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    Named(frame, "SocialButton")->OnClick();
    // Comparing the whole list also proves that the click launched one target and no more.
    EXPECT_EQ(launched, std::vector<std::string>{StringPreset::GetString(10009)});
}

TEST_F(SettingPageframeUITest, EachSwitchSavesItsSettingAtOnce)
{
    // The values are set before the frame opens, as the page takes them up from the profile. They
    // differ, so two boxes wired the wrong way round would show.
    profile->ShowNotif = true;
    profile->ShowFX = false;
    SettingPageframeUI* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto* settings = PageOf<SettingUI>(frame, 0);
    auto* notif = dynamic_cast<CheckBox*>(Named(settings, "NotifCheckBox"));
    auto* fx = dynamic_cast<CheckBox*>(Named(settings, "FxCheckBox"));
    EXPECT_TRUE(notif->Checked);
    EXPECT_FALSE(fx->Checked);
    // Ties each box to its profile field and its key in the saved file; a further switch needs one
    // more row here.
    const struct {
        CheckBox* box;
        bool UserProfile::*field;
        const char* key;
    } switches[] = {{notif, &UserProfile::ShowNotif, "ShowNotif"}, {fx, &UserProfile::ShowFX, "ShowFX"}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        // Two clicks take each switch through both directions and back to where it began:
        // ShowNotif goes from true to false to true.
        for (int click = 0; click < 2; ++click) {
            const bool before = (*profile).*s.field;
            const std::string savedBefore = ProfileValue(s.key);
            s.box->OnClick();
            EXPECT_EQ(s.box->Checked, !before);
            EXPECT_EQ((*profile).*s.field, !before);
            // Asks for a changed value and not a given text, so the way a bool is written does not
            // matter. A key absent before the first click counts as changed once it is saved.
            EXPECT_NE(ProfileValue(s.key), savedBefore);
        }
    }
}

TEST_F(SettingPageframeUITest, AfterAResizeTheContentAreaReachesTheEdgesAndCarriesTheShownPage)
{
    SettingPageframeUI* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    PressTab(frame, "FuncButton2");
    // Each size after the first shrinks one side and grows the other, so positions must be worked
    // out from the current size and not only ever extended.
    for (const auto& size : {std::pair<int, int>{960, 540}, {800, 700}, {1200, 400}}) {
        SCOPED_TRACE(size.first);
        frame->ResizeTo(size.first, size.second);
        frame->Relayout();
        Control* bg = Named(frame, "BgPanel");
        Control* content = Named(frame, "BgBasePanel");
        EXPECT_EQ(content->Left + content->Width, bg->Left + bg->Width);
        EXPECT_EQ(content->Top + content->Height, bg->Top + bg->Height);
        CustomUI* help = frame->GetShownPage();
        EXPECT_EQ(help->GetPosition().x, content->Left);
        EXPECT_EQ(help->GetPosition().y, content->Top);
        EXPECT_EQ(help->GetClientSize().x, content->Width);
        EXPECT_EQ(help->GetClientSize().y, content->Height);
    }
}

TEST_F(SettingPageframeUITest, ClosingTheFrameEndsItsPagesLoadedOrNot)
{
    SettingPageframeUI* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    // Settings and mail have now been selected while help has not, so closing is tried on pages in
    // both states.
    PressTab(frame, "FuncButton3");
    frame->Close();
    Run(0.1f);
    for (const char* name : {"SettingPageframeUI", "SettingUI", "SettingMailUI", "HelpUI"})
        EXPECT_EQ(context->GetUIManager()->FindByName(name), nullptr) << name;
}

class HelpUITest : public SettingPageframeUITest {
protected:
    // Hands back the frame through the reference, as some tests switch tabs later, and returns
    // null when the frame did not open or the shown page is not the help page.
    HelpUI* OpenHelp(SettingPageframeUI*& frame)
    {
        frame = OpenFrame();
        if (!frame)
            return nullptr;
        PressTab(frame, "FuncButton2");
        return dynamic_cast<HelpUI*>(frame->GetShownPage());
    }
    static std::string Page(HelpUI* help) { return help->GetViewer()->Document.GetText(false); }
};

TEST_F(HelpUITest, EightTopicsFromTheStringTableEachWithItsPage)
{
    SettingPageframeUI* frame = nullptr;
    HelpUI* help = OpenHelp(frame);
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->GetItems().size(), 8u);
    EXPECT_EQ(help->GetSelected(), 0);
    const int row = Named(help, "NameLabel")->Height;
    // With a height of zero all rows would share one position and the presses below would prove
    // nothing.
    ASSERT_GT(row, 0);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const HelpUI::HelpItem& item = help->GetItems()[i];
        // Titles and pages alternate in the string table: topic 0 has its title at 11051 and its
        // page at 11052, topic 7 at 11065 and 11066. The page text is then put into the frame text
        // 11050.
        EXPECT_EQ(item.title, StringPreset::GetString(11051 + 2 * i));
        EXPECT_FALSE(item.title.empty());
        EXPECT_EQ(item.top, i * row);
        help->SelectItem(i);
        EXPECT_EQ(Page(help), StringPreset::GetString(11050, StringPreset::GetString(11052 + 2 * i)));
    }
    // A press on the boundary picks the lower row; below the last row nothing changes.
    const struct {
        int y;
        int selected;
    } presses[] = {{0, 0}, {row - 1, 0}, {row, 1}, {3 * row, 3}, {8 * row - 1, 7}, {8 * row, 7}, {20 * row, 7}};
    // The order matters: the presses below the last row expect 7 because the press before them
    // chose it. With rows 20 high, y 19 gives row 0, 20 gives row 1, 159 gives row 7 and 160
    // changes nothing.
    for (const auto& p : presses) {
        help->OnItemPanelDown(Named(help, "ItemPanel"), 0, 5, p.y);
        EXPECT_EQ(help->GetSelected(), p.selected) << p.y;
    }
    // Unlike a press below the rows, which keeps the selection, an index out of range clears it to
    // -1 and is not clamped to the nearest row.
    help->SelectItem(8);
    EXPECT_EQ(help->GetSelected(), -1);
    help->SelectItem(-3);
    EXPECT_EQ(help->GetSelected(), -1);
}

TEST_F(HelpUITest, ReselectingScrollsToTheTopAndShowingStartsAtTheFirstTopic)
{
    SettingPageframeUI* frame = nullptr;
    HelpUI* help = OpenHelp(frame);
    ASSERT_NE(help, nullptr);
    help->SelectItem(4);
    ScrollBar* bar = help->GetViewer()->GetVScrollBar();
    // Gives the bar a range that 120 lies in, whatever the real length of the topic.
    bar->Max = 500;
    bar->Position = 120;
    // The same topic again: if this were skipped as no change, the bar would still stand at 120.
    help->SelectItem(4);
    EXPECT_EQ(bar->Position, 0);
    PressTab(frame, "FuncButton0");
    PressTab(frame, "FuncButton2");
    EXPECT_EQ(help->GetSelected(), 0);
}

TEST_F(HelpUITest, MissingTopicIdsStillGiveEightRows)
{
    SettingPageframeUI* frame = nullptr;
    HelpUI* help = OpenHelp(frame);
    ASSERT_NE(help, nullptr);
    // Emptied after the page was built, so the items have to be rebuilt to see it. The row count
    // does not depend on the table.
    StringPreset::Table().Clear();
    EXPECT_EQ(help->BuildItems(true), 8);
    for (const HelpUI::HelpItem& item : help->GetItems())
        EXPECT_EQ(item.title, "");
    help->SelectItem(2);
    EXPECT_EQ(help->GetSelected(), 2);
    EXPECT_EQ(Page(help), "");
}

TEST_F(HelpUITest, TheSelectedTitleIsDrawnInItsOwnColour)
{
    SettingPageframeUI* frame = nullptr;
    HelpUI* help = OpenHelp(frame);
    ASSERT_NE(help, nullptr);
    Control* label = Named(help, "NameLabel");
    const int row = label->Height;
    // Counts the pixels of a row's title area that read back as the colour.
    auto count = [&](int index, auto match) {
        int n = 0;
        // The bands are half open and do not overlap: with the label at 10 and rows 20 high, row 1
        // covers y 30 to 49. Points outside the window are left out before any pixel is read.
        for (int y = label->Top + index * row; y < label->Top + (index + 1) * row; ++y)
            for (int x = label->Left; x < label->Left + label->Width; ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && match(gl.ReadPixel(x, y)))
                    ++n;
        return n;
    };
    auto selectedColour = [](uint32_t p) {
        const uint32_t b = (p >> 16) & 0xff;
        // The two low bytes are full and the third is half. Half of 255 may round either way, so
        // 127 and 128 both count.
        return (p & 0xff) == 255 && ((p >> 8) & 0xff) == 255 && (b == 127 || b == 128);
    };
    // Ignores the top byte. The third byte must be full here, so no pixel can match both colours.
    auto white = [](uint32_t p) { return (p & 0xffffff) == 0xffffff; };
    // The second round proves that row 0 goes back to white once row 5 is selected.
    for (int selected : {0, 5}) {
        SCOPED_TRACE(selected);
        help->SelectItem(selected);
        // Draws a frame with the new selection; without it the pixels would still be those of the
        // old one.
        context->Tick();
        for (int i = 0; i < 8; ++i) {
            // One pixel of the exact colour is enough, as the blended edges of letters match
            // neither colour.
            EXPECT_EQ(count(i, selectedColour) > 0, i == selected) << "row " << i;
            EXPECT_EQ(count(i, white) > 0, i != selected) << "row " << i;
        }
    }
}

} // namespace
