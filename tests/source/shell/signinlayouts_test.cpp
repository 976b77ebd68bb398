// The program's layouts for the screens from start-up to sign-in and their
// dialogs: each loads with its screen, and every widget the screen binds by
// name is there with the type the screen expects.
#include "../frame/screensfixture.h"
#include "support/boundwidgets.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/richedit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/changepasswordui.h"
#include "source/dialogs/clipboardmenuui.h"
#include "source/dialogs/eula_ui.h"
#include "source/dialogs/helpui.h"
#include "source/dialogs/mailui.h"
#include "source/dialogs/registerui.h"
#include "source/dialogs/resetpasswordui.h"
#include "source/dialogs/settingmailui.h"
#include "source/dialogs/settingpageframeui.h"
#include "source/dialogs/settingui.h"
#include "source/dialogs/verifyui.h"
#include "source/dialogs/warningui.h"
#include "source/shell/loginui.h"
#include "source/shell/updateui.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = WidgetKind;

// One row of a layout table: the file name the screen must report, a factory that builds a fresh
// screen, and the widgets to look up in it by name. The factory is stored rather than a ready
// screen because CheckLayouts opens and closes a screen per row.
struct LayoutCase {
    const char* layout;
    std::function<CustomUI*()> make;
    std::vector<BoundWidget> names;
};

class SignInLayoutsTest : public ScreensTest {
protected:
    // Taking the table as an array reference lets the compiler deduce N, so a new row needs no
    // count kept beside it. A wrong layout name is reported and the row goes on; a screen that
    // fails to open ends the whole table.
    template <size_t N>
    void CheckLayouts(const LayoutCase (&cases)[N])
    {
        for (const LayoutCase& c : cases) {
            // Failures inside ExpectBoundWidgets point at shared lines, so the trace adds the
            // layout they belong to.
            SCOPED_TRACE(c.layout);
            CustomUI* screen = c.make();
            EXPECT_EQ(screen->GetLayoutFile(), c.layout);
            ASSERT_TRUE(screen->Open(false));
            // A fatal assertion returns only from the function it stands in. The macro carries it
            // on to this one, so the loop does not run on after a failed row. The lambda copies
            // the screen pointer and turns each name into a widget of this row's screen.
            ASSERT_NO_FATAL_FAILURE(ExpectBoundWidgets(
                c.names, [screen](const std::string& name) { return LayoutWidget(screen, name); }));
            screen->Close();
            // The update passes no time. The row's pointer is not used after it, and the next row
            // builds its own screen.
            manager->Update(0.0f);
        }
    }
};

TEST_F(SignInLayoutsTest, EveryBoundWidgetIsThereWithItsType)
{
    // The Kind follows what the screen expects, not what the name suggests: in the loginui.xml row
    // AccountButton and PswdButton are listed as check boxes, while EyeButton is a plain button.
    const LayoutCase cases[] = {
        {"updateui.xml", [] { return new UpdateUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"BoardPanel", Kind::Any},
          {"ProgressBarPanel", Kind::Any}, {"BaseBarPanel", Kind::Any}, {"DownloadMsgLabel", Kind::Label},
          {"DownloadRateLabel", Kind::Label}, {"DownloadNumLabel", Kind::Label}}},
        {"loginui.xml", [] { return new LoginUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"PhoneEdit", Kind::Edit}, {"CodeEdit", Kind::Edit},
          {"AccountButton", Kind::CheckBox}, {"PswdButton", Kind::CheckBox}, {"ServiceButton", Kind::Button},
          {"ConfirmButton", Kind::Button}, {"ClearButton0", Kind::Button}, {"ClearButton1", Kind::Button},
          {"EyeButton", Kind::Button}, {"RegisterButton", Kind::Button}, {"ResetButton", Kind::Button}}},
        {"bgui.xml", [] { return new BgUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"TitleLabel", Kind::Label},
          {"VersionLabel", Kind::Label}}},
        {"eulaui.xml", [] { return new EULA_UI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"OkButton", Kind::Button},
          {"CancelButton", Kind::Button}, {"DescHTML", Kind::Html}}},
        {"warningui.xml", [] { return new WarningUI; },
         {{"BasePanel", Kind::Any}, {"TopPanel", Kind::Any}, {"BoardPanel", Kind::Any}, {"BottomPanel", Kind::Any},
          {"HTMLViewer", Kind::Html}, {"OkButton", Kind::Button}}},
        {"clipboardmenuui.xml", [] { return new ClipboardMenuUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"PasteButton", Kind::Button},
          {"SelectButton", Kind::Button}, {"CopyButton", Kind::Button}, {"CutButton", Kind::Button}}},
    };
    CheckLayouts(cases);
}

TEST_F(SignInLayoutsTest, TheAccountAndSettingsDialogsBindEveryWidget)
{
    // The six names that the register, verify, reset and change password dialogs have in common.
    // Renaming one here changes what is asked of four layouts.
    const std::vector<BoundWidget> stacked = {
        {"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"BoardPanel", Kind::Any},
        {"BottomPanel", Kind::Any}, {"OkButton", Kind::Button}, {"CancelButton", Kind::Button}};
    // The list comes in by value, so the names written in the row are extended in place and handed
    // back, with the shared six in front. For the reset password dialog, one name of its own gives
    // seven to check.
    auto with = [&stacked](std::vector<BoundWidget> names) {
        names.insert(names.begin(), stacked.begin(), stacked.end());
        return names;
    };
    // Both mail dialogs are held to this same list, so a widget added to one of them alone needs a
    // list of its own. The content is the rich edit here; receiver and subject are ordinary edits.
    const std::vector<BoundWidget> mail = {
        {"BasePanel", Kind::Any},        {"BgPanel", Kind::Any},          {"ReceiverEdit", Kind::Edit},
        {"SubjectEdit", Kind::Edit},     {"ContentEdit", Kind::RichEdit}, {"OkButton", Kind::Button},
        {"CancelButton", Kind::Button}};
    const LayoutCase cases[] = {
        {"registerui.xml", [] { return new RegisterUI; },
         with({{"NameEdit", Kind::Edit}, {"PasswordEdit", Kind::Edit}, {"ConfirmEdit", Kind::Edit},
               {"VerifyLabel", Kind::Any}, {"ConfirmButton", Kind::Button}})},
        {"verifyui.xml", [] { return new VerifyUI; },
         with({{"OtpCodeEdit", Kind::Edit}, {"PhoneEdit", Kind::Edit}, {"ResendButton", Kind::Button},
               {"VerifyLabel", Kind::Any}})},
        {"resetpasswordui.xml", [] { return new ResetPasswordUI; }, with({{"NameEdit", Kind::Edit}})},
        {"changepasswordui.xml", [] { return new ChangePasswordUI; },
         with({{"TopPanel", Kind::Any}, {"NewCodeEdit", Kind::Edit}, {"CheckCodeEdit", Kind::Edit}})},
        {"mailui.xml", [] { return new MailUI; }, mail},
        {"settingmailui.xml", [] { return new SettingMailUI; }, mail},
        {"settingpageframeui.xml", [] { return new SettingPageframeUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"BgBasePanel", Kind::Any},
          {"FuncButton0", Kind::Button}, {"FuncButton2", Kind::Button}, {"FuncButton3", Kind::Button},
          {"VersionLabel", Kind::Label}, {"AccountLabel", Kind::Label}, {"SocialButton", Kind::Button}}},
        {"settingui.xml", [] { return new SettingUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"NotifCheckBox", Kind::CheckBox},
          {"FxCheckBox", Kind::CheckBox}, {"ChangePwdButton", Kind::Button}}},
        {"helpui.xml", [] { return new HelpUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"ItemPanel", Kind::Any}, {"LinePanel", Kind::Any},
          {"RightPanel", Kind::Any}, {"ViewHTML", Kind::Html}, {"NameLabel", Kind::Label}}},
    };
    CheckLayouts(cases);
}

TEST_F(SignInLayoutsTest, TheDialogLayoutsKeepTheirDesignPromises)
{
    // Passwords are masked wherever they are typed, and never longer than
    // the sign-in field takes; the dialogs' own backgrounds let the screen
    // behind them show.
    auto* login = new LoginUI;
    // The sign-in screen is opened first because its password field supplies the length that the
    // forms below are measured against.
    ASSERT_TRUE(login->Open(false));
    const int signInLength = login->GetPasswordEdit()->MaxLength;
    // Without this check a length of 0 here would equal a 0 in the forms, and the comparisons
    // below would pass without proving a limit.
    ASSERT_GT(signInLength, 0);
    // A form with an empty masked list skips the password loop but still has its background
    // checked, so dialogs without a password belong in the table too.
    const struct {
        std::function<CustomUI*()> make;
        std::vector<const char*> masked;
    } forms[] = {
        {[] { return new RegisterUI; }, {"PasswordEdit", "ConfirmEdit"}},
        {[] { return new ChangePasswordUI; }, {"NewCodeEdit", "CheckCodeEdit"}},
        {[] { return new VerifyUI; }, {}},
        {[] { return new ResetPasswordUI; }, {}},
        {[] { return new MailUI; }, {}},
    };
    for (const auto& form : forms) {
        CustomUI* screen = form.make();
        ASSERT_TRUE(screen->Open(false));
        SCOPED_TRACE(screen->GetClassName());
        for (const char* name : form.masked) {
            auto* edit = dynamic_cast<Edit*>(screen->GetProject().FindObject(name)->GetControl());
            EXPECT_EQ(edit->PasswordChar, "*") << name;
            EXPECT_EQ(edit->MaxLength, signInLength) << name;
        }
        auto* base = dynamic_cast<Panel*>(screen->GetProject().FindObject("BasePanel")->GetControl());
        ASSERT_NE(base, nullptr);
        // Only the alpha counts: at 0 the panel's red, green and blue cannot show, so they are
        // left free.
        EXPECT_EQ(base->Color.a, 0.0f);
        screen->Close();
        manager->Update(0.0f);
    }
    // The subject's Hint is a format with exactly one text placeholder.
    for (CustomUI* screen : std::initializer_list<CustomUI*>{new MailUI, new SettingMailUI}) {
        ASSERT_TRUE(screen->Open(false));
        const std::string hint = screen->GetProject().FindObject("SubjectEdit")->GetControl()->Hint;
        // For a hint such as "Re: %s" this finds 4, and the search two lines down starts at 5,
        // just past the percent sign. A second placeholder further on, or a doubled percent sign,
        // would be found there and fail.
        const size_t first = hint.find("%s");
        EXPECT_NE(first, std::string::npos) << hint;
        EXPECT_EQ(hint.find('%', first + 1), std::string::npos) << hint;
        screen->Close();
        manager->Update(0.0f);
    }
    // The settings tabs are numbered 0, 2 and 3: there is no tab 1.
    auto* frame = new SettingPageframeUI;
    ASSERT_TRUE(frame->Open(false));
    // The null result is the expected one here: a lookup by name gives no object when the layout
    // has none of that name.
    EXPECT_EQ(frame->GetProject().FindObject("FuncButton1"), nullptr);
    // The help stamps stand at the first row of the list.
    auto* help = new HelpUI;
    ASSERT_TRUE(help->Open(false));
    Control* list = help->GetProject().FindObject("ItemPanel")->GetControl();
    // The three are read straight after opening, with no frame run in between, so the values are
    // those the screen opens with.
    for (const char* stamp : {"LinePanel", "RightPanel", "NameLabel"}) {
        Control* control = help->GetProject().FindObject(stamp)->GetControl();
        EXPECT_EQ(control->Top, list->Top) << stamp;
        EXPECT_FALSE(control->Visible) << stamp;
    }
}

TEST_F(SignInLayoutsTest, TheAgreementsLinkReadsOnItsFrameAtRestAndUnderThePointer)
{
    auto* agreement = new EULA_UI;
    ASSERT_TRUE(agreement->Open(false));
    HTMLViewer* viewer = agreement->GetViewer();
    auto* frame = dynamic_cast<Panel*>(agreement->GetProject().FindObject("FramePanel")->GetControl());
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(frame, nullptr);
    // The weights add up to 1, so with components from 0 to 1 white gives 1, black 0, pure red
    // 0.299 and pure blue 0.114. Alpha plays no part, which is why it has its own check below.
    auto luma = [](const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
    // ALinkColor is taken as the colour at rest and LinkColor as the one under the pointer. The
    // member names do not make that plain, so keep the pairs as they are.
    const struct {
        const char* name;
        Color colour;
    } cases[] = {
        {"at rest", viewer->ALinkColor},
        {"under the pointer", viewer->LinkColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(c.colour.a, 0.0f);
        // The absolute difference lets the link be lighter or darker than its frame. On a white
        // frame pure blue differs by 0.886 and passes, while yellow, with a luma of 0.886, differs
        // by only 0.114 and fails.
        EXPECT_GT(std::fabs(luma(c.colour) - luma(frame->Color)), 0.3f)
            << c.colour.r << "," << c.colour.g << "," << c.colour.b;
    }
}

TEST_F(SignInLayoutsTest, TheAgreementTextHasALinkAndThePasswordIsMasked)
{
    auto* agreement = new EULA_UI;
    ASSERT_TRUE(agreement->Open(false));
    // The document is held as lines. They are joined without a separator, so a tag that runs over
    // a line end in the middle of a word is still matched.
    std::string text;
    for (const std::string& line : agreement->GetViewer()->Document.Lines())
        text += line;
    // Only the start of the link is compared, which leaves the address itself free to change.
    EXPECT_NE(text.find("<a href=\"https://"), std::string::npos) << text;
    auto* login = new LoginUI;
    ASSERT_TRUE(login->Open(false));
    EXPECT_EQ(login->GetPasswordEdit()->PasswordChar, "*");
}

// The screens behind sign-in that fill the window (the update check, the
// picture behind the sign-in dialogs, the agreement) cover it with their
// background at every window size, resized after they open, growing and
// shrinking: a background left at the size before shows bands of nothing at
// a wider or taller window.
TEST_F(SignInLayoutsTest, FullWindowScreensCoverTheWindowAfterEachResize)
{
    const struct {
        const char* name;
        std::function<CustomUI*()> make;
    } screens[] = {
        {"UpdateUI", [] { return new UpdateUI; }},
        {"BgUI", [] { return new BgUI; }},
        {"EULA_UI", [] { return new EULA_UI; }},
    };
    // The order matters, since each size is reached from the one before: 1280 to 2560 widens, 1000
    // by 1000 narrows, 640 by 400 shrinks both ways and 3840 by 2160 grows both. Wide and upright
    // shapes are mixed so that fitting one side alone is not enough.
    const struct {
        int width, height;
    } sizes[] = {{1280, 720}, {2560, 1080}, {1000, 1000}, {640, 400}, {3840, 2160}, {800, 1200}, {420, 300},
                 {kWidth, kHeight}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        CustomUI* ui = screen.make();
        // Opened once, outside the size loop, so the sizes test the resizing of an open screen and
        // not opening at a given size.
        ASSERT_TRUE(ui->Open(false));
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            display.SetSize(size.width, size.height);
            manager->SetScreenSize(size.width, size.height);
            const Control* background = LayoutWidget(ui, "BgPanel");
            ASSERT_NE(background, nullptr);
            // The background may overhang the window but not fall short of it. A panel left 1280
            // wide ends at 1280 in a 2560 window and fails, while one running from -10 to 2570
            // passes.
            EXPECT_LE(background->Left, 0);
            EXPECT_LE(background->Top, 0);
            EXPECT_GE(background->Left + background->Width, size.width);
            EXPECT_GE(background->Top + background->Height, size.height);
        }
        ui->Close();
        manager->Update(0.0f);
        // The last row of the size table already ends at this size. Setting it here keeps the next
        // screen's starting size right if that table changes.
        display.SetSize(kWidth, kHeight);
        manager->SetScreenSize(kWidth, kHeight);
    }
}

} // namespace
