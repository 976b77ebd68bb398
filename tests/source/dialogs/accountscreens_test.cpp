// The account and group dialogs as a user meets them, against the local
// services on an off-screen window: the settings page drawn over its frame,
// the titles of the message box and the notice dialog on their title strips
// whatever the text's height, Escape on the modal dialogs, the account asked
// for as an e-mail address on every screen, and the password reset's answers.
#include "accountfixture.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/widgets/richedit.h"
#include "Vexo/widgets/label.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/addstockui.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/changepasswordui.h"
#include "source/dialogs/dialogpages.h"
#include "source/dialogs/editgroupui.h"
#include "source/dialogs/mailui.h"
#include "source/dialogs/settingmailui.h"
#include "source/dialogs/registerui.h"
#include "source/dialogs/resetpasswordui.h"
#include "source/dialogs/settingpageframeui.h"
#include "source/dialogs/settingui.h"
#include "source/dialogs/verifyui.h"
#include "source/dialogs/warningui.h"
#include "source/frame/appconfig.h"
#include "source/frame/stringids.h"
#include "source/shell/loginui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives account screens and reads back what they draw. A test opens a screen, lets it run for a
// moment, then checks control positions, dialog results or pixels; pixel checks go through Draw
// first, because Pixel and WhitePixels read whatever the last tick left in the window. Escape
// sends the window's back event to whichever dialog is up. Process-wide hooks that tests install,
// such as the ready check of MainUI, have to be removed again so that they do not reach into the
// next test.
class AccountScreensTest : public AccountDialogsTest {
protected:
    void TearDown() override
    {
        // The check is static state of MainUI, so it would outlive the test that set it. Clearing
        // it here also covers a test that an ASSERT ended early.
        MainUI::SetReadyCheck(nullptr);
        AccountDialogsTest::TearDown();
    }

    // One drawn frame; with MORV_TEST_PICTURES set, also a picture of it
    // in that folder, to look at.
    void Draw(const std::string& picture)
    {
        context->Tick();
        if (const char* folder = std::getenv("MORV_TEST_PICTURES"))
            context->CaptureScreen(0, 0, kWidth, kHeight, std::string(folder) + "/" + picture + ".png");
    }
    // The mask drops the top byte, so two pixels compare equal when their three colour bytes
    // match, whatever the fourth holds.
    uint32_t Pixel(int x, int y) const { return gl.ReadPixel(x, y) & 0xFFFFFFu; }
    // Left and Top serve as window coordinates directly, with no parent offset added; WhitePixels
    // relies on the same.
    static Point Centre(const Control* c) { return Point(c->Left + c->Width / 2, c->Top + c->Height / 2); }

    // Pixels of the rectangle that are nearly white (the dialogs' text colour).
    int WhitePixels(const Control* c) const
    {
        int count = 0;
        for (int y = c->Top; y < c->Top + c->Height; ++y) {
            for (int x = c->Left; x < c->Left + c->Width; ++x) {
                const uint32_t p = Pixel(x, y);
                // All three channels must exceed 0xC0 (192): 0xFFFFFF counts, 0xFFFF80 does not,
                // since its low byte is 128. The comparison adds 0 or 1 to the count.
                count += (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) > 0xC0;
            }
        }
        return count;
    }

    // The title lies on its strip, and its caption is drawn there.
    void ExpectTitleOnStrip(UI* screen, Control* title, Control* strip, const std::string& caption,
                            const std::string& picture)
    {
        // A failed ASSERT leaves this helper but not the calling test, so the caller still
        // dismisses its dialog and goes on to the next case.
        ASSERT_NE(title, nullptr);
        ASSERT_NE(strip, nullptr);
        auto* label = dynamic_cast<Label*>(title);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption, caption);
        EXPECT_TRUE(title->Visible);
        // Only the vertical extent is compared, and touching edges pass: a strip from 100 to 140
        // accepts a title at 100 with height 40, but not one at 101.
        EXPECT_GE(title->Top, strip->Top);
        EXPECT_LE(title->Top + title->Height, strip->Top + strip->Height);
        // The frame has to be drawn before the count below, which reads pixels and not the
        // controls' state.
        Draw(picture);
        // Catches a title with the right caption and position that is covered or never painted,
        // which the checks above cannot notice.
        EXPECT_GT(WhitePixels(title), 20) << screen->GetClassName() << ": nothing drawn on the title strip";
    }

    static std::string LongText(int lines)
    {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "line " + std::to_string(i) + "<br>";
        return text;
    }

    // Escape as the window delivers it: the first press only takes the focus
    // from a text box.
    bool Escape()
    {
        // Dropping the focus here stands in for that first press, so the one event sent below
        // reaches the dialog itself.
        context->GetUIManager()->GetControlManager().SetFocus(nullptr);
        return context->OnBack(RTContext::kEventBack, 0, 0);
    }
};

TEST_F(AccountScreensTest, TheSettingsPageIsDrawnOverItsFrameFromTheMenuAndAfterEachActivation)
{
    // The settings page is asked for by name further down, so the pages are registered before the
    // main frame opens.
    RegisterDialogPages();
    MainUI::SetReadyCheck([] { return true; });
    auto* main = new MainFrameUI;
    ASSERT_TRUE(main->Open(true));
    main->SetVisible(true);
    Run(0.1f);
    main->ShowPageByName("SettingPageframeUI", true);
    // The cast gives null both when no page is active and when another one is, so the assertion
    // below covers both.
    auto* frame = dynamic_cast<SettingPageframeUI*>(main->GetActivePage());
    ASSERT_NE(frame, nullptr);
    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"shown from the menu", [] {}},
        {"back from the help tab",
         [&] {
             // Away to another tab and back with no frame run in between, so both switches are
             // already made when the page is next drawn.
             Named(frame, "FuncButton2")->OnMouseUp(0, 1, 1, false);
             Named(frame, "FuncButton0")->OnMouseUp(0, 1, 1, false);
         }},
        {"the frame activated again",
         [&] {
             main->SetActive(true);
             frame->SetActive(true);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        Run(0.6f);
        // Fetched again in each step, because switching tabs changes which page the frame shows.
        CustomUI* settings = frame->GetShownPage();
        ASSERT_NE(settings, nullptr);
        ASSERT_STREQ(settings->GetClassName(), "SettingUI");
        Draw(std::string("settings-") + step.step);
        // The page's own background between its controls, and the controls
        // standing out from it.
        Control* button = Named(settings, "ChangePwdButton");
        Control* notif = Named(settings, "NotifCheckBox");
        // The reference colour is taken 40 pixels right of the button at half its height: a button
        // at 100, 80 wide, is sampled at x = 220. That spot must stay free of other controls in
        // the layout, or the comparisons below lose their meaning.
        const uint32_t ground = Pixel(button->Left + button->Width + 40, button->Top + button->Height / 2);
        // Where the controls are not painted, their centres show the plain ground and the colours
        // match.
        EXPECT_NE(Pixel(Centre(button).x, Centre(button).y), ground) << "the password button is not drawn";
        EXPECT_NE(Pixel(Centre(notif).x, Centre(notif).y), ground) << "the notification box is not drawn";
        EXPECT_GT(WhitePixels(button), 5) << "the button's caption is not drawn";
    }
    main->Close();
    Run(0.1f);
}

TEST_F(AccountScreensTest, TheMessageBoxShowsTheProgramsTitleOnItsStripWhateverTheTextsHeight)
{
    ResetPasswordUI* reset = OpenShown<ResetPasswordUI>();
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"one word", "OK"},
        {"a few lines", LongText(4)},
        {"taller than the window", LongText(80)},
    };
    // One owner shows the box three times, so a later case also proves that the title recovers
    // from the previous text's layout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset->ShowMessageBox(c.text, "", MessageBoxRequest::kOk, 0, true);
        Run(0.3f);
        CMessageBoxUI* box = VisibleBox(reset);
        ASSERT_NE(box, nullptr);
        ExpectTitleOnStrip(box, box->GetPanel("TitleLabel"), box->GetPanel("TopPanel"),
                           StringPreset::GetString(StringId::kAppTitle), std::string("box-") + c.name);
        // The box has to be answered before the next case, or VisibleBox could find this one
        // again.
        Answer(reset, "OkButton");
    }
}

TEST_F(AccountScreensTest, TheNoticeDialogKeepsItsTitleOnItsStripWhateverTheTextsHeight)
{
    auto* notice = new WarningUI;
    ASSERT_TRUE(notice->Open(false));
    const struct {
        const char* name;
        int lines;
    } cases[] = {{"one line", 1}, {"more than the window holds", 80}};
    // The same dialog goes from 1 line to 80, so the second case also covers a layout that has to
    // grow after it was shown once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        for (int i = 0; i < c.lines; ++i)
            lines.push_back("notice line " + std::to_string(i));
        notice->SetHtml(lines);
        notice->ShowModal(true);
        Run(0.3f);
        ExpectTitleOnStrip(notice, Named(notice, "TitleLabel"), Named(notice, "TopPanel"), "提示",
                           std::string("notice-") + c.name);
        notice->SetVisible(false);
    }
}

TEST_F(AccountScreensTest, TheAccountFormsLeaveTheTitleAloneAndHoldEveryButtonsCaption)
{
    auto* background = OpenShown<BgUI>();
    Control* title = Named(background, "TitleLabel");
    ASSERT_NE(title, nullptr);
    // The openers are lambdas so that a form is created when its case comes up; creating all three
    // at once would leave several forms over the one background.
    const struct {
        const char* name;
        std::function<CustomUI*()> open;
        int titleId;
    } cases[] = {
        {"registration", [this] { return OpenShown<RegisterUI>(); }, StringId::kRegisterTitle},
        {"phone verification", [this] { return OpenShown<VerifyUI>(); }, StringId::kVerifyTitle},
        {"password reset", [this] { return OpenShown<ResetPasswordUI>(); }, StringId::kResetPasswordTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomUI* form = c.open();
        Run(0.3f);
        Draw(std::string("account-") + c.name);
        const std::string caption = StringPreset::GetString(c.titleId);
        // The form's title is expected on the background, set by showing the form. The assertion
        // ends the test if it is not there, since the checks below compare against this caption.
        ASSERT_EQ(background->GetTitle(), caption);
        // With a title at 40 that is 50 high, a control may start at 90 but not at 89.
        const int titleBottom = title->Top + title->Height;
        YRProject& project = form->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            // A project entry may be null or have no control behind it; both are skipped.
            Control* control = project.GetObject(i) ? project.GetObject(i)->GetControl() : nullptr;
            // The base panels cover the window and draw nothing.
            if (!control || !control->Visible || control->Width >= kWidth)
                continue;
            const std::string name = project.GetObject(i)->GetName();
            // Nothing of the form lies over the background's title...
            EXPECT_GE(control->Top, titleBottom) << name;
            auto* label = dynamic_cast<Label*>(control);
            // Controls without a caption are done once their position is checked; the rest is
            // about text.
            if (!label || label->Caption.empty())
                continue;
            // ...nor says it again.
            EXPECT_NE(label->Caption, caption) << name;
            // A button's caption fits inside it.
            if (!dynamic_cast<Button*>(control))
                continue;
            // The text may be drawn at a size other than the font's own. When a drawing size is
            // set it replaces the font size, so the width measured is the width on screen.
            TextStyle style = label->Font;
            if (label->GetDrawingSize() > 0)
                style.size = label->GetDrawingSize();
            Canvas& canvas = control->GetCanvas();
            canvas.SetTextStyle(style);
            int w = 0;
            int h = 0;
            canvas.TextExtent(label->Caption, w, h);
            // Strictly less: a caption 120 wide in a button 120 wide already fails.
            EXPECT_LT(w, control->Width) << name << " \"" << label->Caption << "\"";
        }
        // Hidden before the next form opens, so that the two do not share the background.
        form->SetVisible(false);
        Run(0.3f);
    }
}

TEST_F(AccountScreensTest, BothMailFormsKeepTheirScrollBarInTheBoxBesideTheText)
{
    OpenShown<BgUI>();
    const struct {
        const char* name;
        std::function<MailUI*()> open;
    } cases[] = {
        {"the sign-in screen's mail form", [this] { return OpenShown<MailUI>(); }},
        {"the settings' mail form", [this] { return OpenShown<SettingMailUI>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailUI* form = c.open();
        Run(0.3f);
        RichEdit* edit = form->GetContentEdit();
        ASSERT_NE(edit, nullptr);
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += "line " + std::to_string(i) + " of a mail long enough to scroll\n";
        edit->Lines.SetText(text, false);
        // The text went straight into Lines, so it is wrapped again before the scroll range is
        // read.
        edit->WrapAll();
        Run(0.3f);
        Draw(std::string("mail-") + c.name);
        // Scrolled to its end, the box shows the last line whole at its
        // foot, the lines one line height apart: one height serves the
        // scroll range, the scrolling and the drawing.
        {
            MemoVScrollBar* bar = edit->GetVScrollBar();
            ASSERT_NE(bar, nullptr);
            bar->Position = bar->Max;
            std::vector<ShapeDisplay::DrawnText> texts;
            // The observer is static and holds a reference to the local vector, so it is removed
            // right after the one tick it is needed for, ahead of any assertion that could leave
            // the test.
            ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
            context->Tick();
            ShapeDisplay::SetTextObserver(nullptr);
            std::vector<ShapeRect> lines;
            const ShapeDisplay::DrawnText* last = nullptr;
            for (const ShapeDisplay::DrawnText& t : texts) {
                // The observer reports text from the whole window. Kept are pieces that begin with
                // "line " and overlap the box vertically: for a box from 100 to 300, a piece
                // ending at 100 or starting at 300 is dropped, one cut by an edge stays.
                if (t.text.rfind("line ", 0) != 0 || t.box.bottom <= edit->Top || t.box.top >= edit->Top + edit->Height)
                    continue;
                lines.push_back(t.box);
                if (t.text.rfind("line 29 ", 0) == 0)
                    last = &t;
            }
            ASSERT_NE(last, nullptr) << "the last line is out of reach";
            EXPECT_LE(last->box.bottom, edit->Top + edit->Height) << "the last line runs under the box's edge";
            EXPECT_GE(last->box.top, edit->Top);
            // Relies on the lines being drawn from top to bottom: at a line height of 20, tops of
            // 100, 120 and 140 pass.
            for (size_t k = 1; k < lines.size(); ++k)
                EXPECT_EQ(lines[k].top - lines[k - 1].top, edit->LineHeight);
            // The division rounds down: a box 210 high with lines of 20 must show at least 10, and
            // partly visible ones count.
            EXPECT_GE(lines.size(), static_cast<size_t>(edit->Height / edit->LineHeight));
        }
        // The box the layout drew is as wide as the subject's.
        Control* subject = Named(form, "SubjectEdit");
        MemoVScrollBar* bar = edit->GetVScrollBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->Visible);
        EXPECT_GE(bar->Left, edit->Left);
        EXPECT_LE(bar->Left + bar->Width, subject->Left + subject->Width) << "the bar stands out of the box";
        EXPECT_LE(edit->Left + edit->Width, bar->Left) << "the text runs under the bar";
        EXPECT_EQ(bar->Top, edit->Top);
        EXPECT_EQ(bar->Height, edit->Height);
        form->SetVisible(false);
        Run(0.3f);
    }
}

TEST_F(AccountScreensTest, TheGroupDialogsHaveATitleBeforeTheirOpenerSetsOne)
{
    const struct {
        const char* name;
        CustomUI* dialog;
        const char* label;
        const char* strip;
    } cases[] = {
        {"add a batch to groups", new AddStockBatchUI, "TitleLabel", "BoardPanel"},
        {"group name", new EditGroupUI, "MainLabel", "BoardPanel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.dialog->Open(false));
        c.dialog->ShowModal(true);
        Run(0.3f);
        auto* label = dynamic_cast<Label*>(Named(c.dialog, c.label));
        ASSERT_NE(label, nullptr);
        // Nothing in this test sets a title, so the caption found here is the dialog's own
        // default.
        EXPECT_FALSE(label->Caption.empty());
        Control* strip = Named(c.dialog, c.strip);
        EXPECT_GE(label->Top, strip->Top);
        Draw(std::string("group-") + c.name);
        EXPECT_GT(WhitePixels(label), 20);
        c.dialog->SetVisible(false);
    }
}

TEST_F(AccountScreensTest, EscapeCancelsAModalDialogAndGivesItsParentBack)
{
    auto* parent = OpenShown<SettingUI>();
    const struct {
        const char* name;
        CustomUI* dialog;
        int result;  // the password dialog's cancel is its Close control: the result stays
    } cases[] = {
        {"add a batch to groups", new AddStockBatchUI, UI::kResultCancel},
        {"add a stock to groups", new AddStockUI, UI::kResultCancel},
        {"group name", new EditGroupUI, UI::kResultCancel},
        {"phone verification", new VerifyUI, UI::kResultCancel},
        {"password change", new ChangePasswordUI, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.dialog->Open(false));
        // The dialog joins the parent's children before it is shown modally, which is what ties
        // the parent's enabled state to it in the checks below.
        parent->GetChildren().Add(c.dialog);
        c.dialog->ShowModal(true);
        Run(0.1f);
        ASSERT_TRUE(c.dialog->IsVisible());
        EXPECT_FALSE(parent->IsEnabled());
        EXPECT_TRUE(Escape());
        Run(0.1f);
        EXPECT_FALSE(c.dialog->IsVisible());
        EXPECT_EQ(c.dialog->GetResult(), c.result);
        EXPECT_TRUE(parent->IsEnabled());
        // Shown without being modal, the dialog leaves Escape to others.
        c.dialog->SetVisible(true);
        // The return value is ignored here: something else may take the event, and what counts is
        // that the dialog stays visible.
        Escape();
        EXPECT_TRUE(c.dialog->IsVisible());
        c.dialog->SetVisible(false);
    }
}

TEST_F(AccountScreensTest, EscapeInTheGroupNameFirstLeavesTheTextBox)
{
    auto* parent = OpenShown<SettingUI>();
    auto* dialog = new EditGroupUI;
    ASSERT_TRUE(dialog->Open(false));
    parent->GetChildren().Add(dialog);
    dialog->ShowModal(true);
    auto* edit = dynamic_cast<Edit*>(Named(dialog, "CodeEdit"));
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    edit->SetText("Mine");
    // Sent directly and not through Escape(), which would drop the focus itself and hide the first
    // of the two presses. This one is taken, yet the dialog stays; the second cancels it.
    EXPECT_TRUE(context->OnBack(RTContext::kEventBack, 0, 0));
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(context->OnBack(RTContext::kEventBack, 0, 0));
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetResult(), UI::kResultCancel);
}

TEST_F(AccountScreensTest, EveryAccountFieldAsksForTheEMailAddressThatSignsIn)
{
    auto* login = new LoginUI;
    ASSERT_TRUE(login->Open(false));
    auto* registration = new RegisterUI;
    ASSERT_TRUE(registration->Open(false));
    auto* reset = new ResetPasswordUI;
    ASSERT_TRUE(reset->Open(false));
    const struct {
        UI* screen;
        const char* label;
        const char* edit;
    } fields[] = {
        {login, "AccountLabel", "PhoneEdit"},
        {registration, "NameLabel", "NameEdit"},
        {reset, "NameLabel", "NameEdit"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.screen->GetClassName());
        auto* label = dynamic_cast<Label*>(Named(f.screen, f.label));
        auto* edit = dynamic_cast<Edit*>(Named(f.screen, f.edit));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(edit, nullptr);
        // Both the caption beside the field and the hint inside it must say "e-mail" and must not
        // say "mobile phone", including for the field named PhoneEdit.
        for (const std::string& text : {label->Caption, edit->Hint}) {
            EXPECT_NE(text.find("電子郵件"), std::string::npos) << text;
            EXPECT_EQ(text.find("手機"), std::string::npos) << text;
        }
    }
    // The address on record signs in.
    ASSERT_TRUE(center->Login("demo01@example.test", "secret88"));
    EXPECT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
    // Signing in by address leads to the same account name that SignIn uses directly.
    EXPECT_EQ(GameCenter::GetMemberInfo().account, "demo01");
}

TEST_F(AccountScreensTest, APasswordResetAnswersWithWhatBecameOfTheAccount)
{
    ResetPasswordUI* reset = OpenShown<ResetPasswordUI>();
    const struct {
        const char* account;
        int text;
        const char* tag;
    } cases[] = {
        {"nobody@example.test", 901, "error"},
        {"demo01@example.test", 1025, "reset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        // Shown again for each case, so the second does not depend on whether answering the first
        // box left the form open.
        reset->SetVisible(true);
        dynamic_cast<Edit*>(Named(reset, "NameEdit"))->SetText(c.account);
        Named(reset, "OkButton")->OnClick();
        // The box comes with the service's answer, so it is waited for and not expected straight
        // after the click.
        ASSERT_TRUE(PumpUntil([&] { return VisibleBox(reset) != nullptr; }));
        EXPECT_EQ(BoxTag(reset), c.tag);
        EXPECT_EQ(BoxText(reset), StringPreset::GetString(c.text));
        // The answer must not be the hint about a password's minimum length, as this form was
        // given only an account.
        EXPECT_EQ(BoxText(reset).find("密碼至少"), std::string::npos);
        Answer(reset, "OkButton");
        // Lets whatever the answer set off finish before the form is used again.
        Run(1.0f);
    }
}

} // namespace
