// Password reset and change and the mail form against the local services:
// what is sent, what each result shows, where each screen goes afterwards,
// and what the user profile keeps of a new password.
#include "accountfixture.h"

#include "Vexo/crypto/base64.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "Vexo/widgets/richedit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/changepasswordui.h"
#include "source/dialogs/mailui.h"
#include "source/dialogs/resetpasswordui.h"
#include "source/dialogs/settingmailui.h"
#include "source/market/formattext.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

// Drives each dialog by its control names and reads back three things: the box it shows, the
// fields the local services received, and the profile. Most tests follow one order: set the texts,
// queue a result if one is wanted, press OkButton, pump until a box shows, and answer it before
// the next press.
class PasswordMailTest : public AccountDialogsTest {
protected:
    // The cast gives null for a control of another type, and the callers use the result unchecked,
    // so the name must be that of an Edit.
    static Edit* EditOf(UI* ui, const char* name) { return dynamic_cast<Edit*>(Named(ui, name)); }
    static RichEdit* Content(MailUI* mail) { return mail->GetContentEdit(); }

    // Opens a new dialog on each call. EXPECT_TRUE is used because the fatal ASSERT macros return
    // without a value and so cannot stand in a function that returns a pointer.
    ChangePasswordUI* OpenChange()
    {
        auto* change = new ChangePasswordUI;
        EXPECT_TRUE(change->Open(false));
        change->ShowModal(true);
        return change;
    }
};

TEST_F(PasswordMailTest, AResetSendsTheAccountAsTypedAndItsSuccessGoesBackWithResultOne)
{
    // The background is opened before the reset screen, as it is the background's title that must
    // have changed to text 10003 once the reset screen shows.
    auto* background = OpenShown<BgUI>();
    ResetPasswordUI* reset = OpenShown<ResetPasswordUI>();
    EXPECT_EQ(background->GetTitle(), StringPreset::GetString(10003));
    // The account is still empty here, so the press brings up text 1008 and no call reaches the
    // services.
    Named(reset, "OkButton")->OnClick();
    EXPECT_EQ(BoxText(reset), StringPreset::GetString(1008));
    Answer(reset, "OkButton");
    EXPECT_TRUE(ManagementCalls().empty());
    // The blanks around the name are deliberate: the field sent must hold them too, which shows
    // that the screen does not trim what was typed.
    EditOf(reset, "NameEdit")->SetText("  demo01 ");
    Queue("ZRT_O_09", 0);
    Named(reset, "OkButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(reset) != nullptr; }));
    EXPECT_EQ(Field("ZRT_O_09", "account"), "  demo01 ");
    EXPECT_EQ(BoxTag(reset), "reset");
    EXPECT_EQ(BoxText(reset), StringPreset::GetString(1025));
    Answer(reset, "OkButton");
    // The result and the hidden state are read only after a second of program time, since the
    // screen is not expected to be gone at the moment the box is answered.
    Run(1.0f);
    EXPECT_EQ(reset->GetResult(), UI::kResultOk);
    EXPECT_FALSE(reset->IsVisible());
    // Shown again: the account is empty.
    reset->SetVisible(true);
    EXPECT_EQ(EditOf(reset, "NameEdit")->GetText(), "");
}

TEST_F(PasswordMailTest, ARefusedResetIsShownAndEscapeLeavesWithoutAResult)
{
    ResetPasswordUI* reset = OpenShown<ResetPasswordUI>();
    // No result is queued, so the refusal is the local service's own answer to this account.
    EditOf(reset, "NameEdit")->SetText("nobody");
    Named(reset, "OkButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(reset) != nullptr; }));
    EXPECT_EQ(BoxTag(reset), "error");
    Answer(reset, "OkButton");
    EXPECT_TRUE(reset->IsVisible());
    // The back event goes through the UI manager rather than to the screen itself. Leaving this
    // way must give kResultNone, while CancelButton below gives kResultCancel, so a caller can
    // tell the two apart.
    EXPECT_TRUE(context->GetUIManager()->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
    Run(1.0f);
    EXPECT_FALSE(reset->IsVisible());
    EXPECT_EQ(reset->GetResult(), UI::kResultNone);
    reset->SetVisible(true);
    Named(reset, "CancelButton")->OnClick();
    Run(1.0f);
    EXPECT_FALSE(reset->IsVisible());
    EXPECT_EQ(reset->GetResult(), UI::kResultCancel);
}

TEST_F(PasswordMailTest, AChangeSendsBothTextsWithTheTokenAndItsSuccessBoxClosesTheDialog)
{
    // Signing in comes first because the change is sent with the member's token, which is compared
    // with the one GameCenter holds.
    SignIn();
    ChangePasswordUI* change = OpenChange();
    EditOf(change, "NewCodeEdit")->SetText("newpass99");
    EditOf(change, "CheckCodeEdit")->SetText("newpass99");
    Named(change, "OkButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(change) != nullptr; }));
    EXPECT_EQ(BoxTag(change), "succeed");
    EXPECT_EQ(BoxText(change), StringPreset::GetString(1026));
    EXPECT_EQ(Field("ZRT_O_08", "memberToken"), GameCenter::GetMemberInfo().memberToken);
    EXPECT_EQ(Field("ZRT_O_08", "pwd1"), "newpass99");
    EXPECT_EQ(Field("ZRT_O_08", "pwd2"), "newpass99");
    // Success alone does not close the dialog: it stays visible under its box until OkButton is
    // answered, and is then hidden at once, with no program time run in between.
    EXPECT_TRUE(change->IsVisible());
    Answer(change, "OkButton");
    EXPECT_FALSE(change->IsVisible());
    // The next showing starts empty.
    change->ShowModal(true);
    EXPECT_EQ(EditOf(change, "NewCodeEdit")->GetText(), "");
    EXPECT_EQ(EditOf(change, "CheckCodeEdit")->GetText(), "");
}

TEST_F(PasswordMailTest, TheNewPasswordReachesTheProfileFileOnlyWhenItIsRemembered)
{
    SignIn();
    const std::string file = userFolder / "user_profile.xml";
    const struct {
        bool remember;
        const char* password;
    } cases[] = {{false, "quietpw11"}, {true, "keptpw22"}};
    // The two passes use different passwords, so a match in the file can only come from the pass
    // being checked. Clearing the profile's password first makes sure that what is found
    // afterwards was put there by this change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        profile->SavePassword = c.remember;
        profile->Password.clear();
        ChangePasswordUI* change = OpenChange();
        EditOf(change, "NewCodeEdit")->SetText(c.password);
        EditOf(change, "CheckCodeEdit")->SetText(c.password);
        Named(change, "OkButton")->OnClick();
        ASSERT_TRUE(PumpUntil([&] { return VisibleBox(change) != nullptr; }));
        EXPECT_EQ(profile->Password, c.remember ? c.password : "");
        // The file holds the password in its Base64 URL form, so that form is searched for. The
        // comparison with c.remember checks both ways: present when remembered, absent when not.
        // The file is read while the box still shows, so it must be written by then.
        const std::string encoded = Base64UrlEncode(c.password, static_cast<uint32_t>(std::strlen(c.password)));
        EXPECT_EQ(TempFolder::Read(file).find(encoded) != std::string::npos, c.remember);
        Answer(change, "OkButton");
        // Ends this pass's dialog and lets a little time run before the next pass opens another.
        change->Close();
        Run(0.05f);
    }
}

TEST_F(PasswordMailTest, ARefusedChangeKeepsTheDialogAndTheProfile)
{
    SignIn();
    profile->SavePassword = true;
    profile->Password = "secret88";
    const struct {
        int result;
        bool box;
    } cases[] = {{914, true}, {500, true}, {912, false}};
    // One dialog serves all three results, which works only because a refusal leaves it open and
    // usable.
    ChangePasswordUI* change = OpenChange();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        Queue("ZRT_O_08", c.result);
        EditOf(change, "NewCodeEdit")->SetText("newpass99");
        EditOf(change, "CheckCodeEdit")->SetText("newpass99");
        Named(change, "OkButton")->OnClick();
        // Waits for the exchange to settle instead of for a box, because result 912 shows none and
        // a wait for one would fail. Results 914 and 500 each show a box, which has to be answered
        // before the next pass.
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(change->IsVisible());
        EXPECT_EQ(profile->Password, "secret88");
        EXPECT_EQ(VisibleBox(change) != nullptr, c.box);
        if (c.box) {
            EXPECT_EQ(BoxTag(change), "error");
            Answer(change, "OkButton");
        }
    }
    // The Close control hides it.
    change->OnControlClick(Named(change, "CancelButton"));
    EXPECT_FALSE(change->IsVisible());
}

TEST_F(PasswordMailTest, TheBoardFillsTheGapBetweenTopAndBottomAfterAResize)
{
    ChangePasswordUI* change = OpenChange();
    for (const auto& size : {std::pair<int, int>{960, 540}, {1600, 600}, {700, 900}}) {
        // OnSize is called directly, so the layout is tested without a window of that size. The
        // board must start where the top panel ends and end where the bottom panel starts, in
        // wide, low and tall shapes alike.
        change->OnSize(size.first, size.second);
        Control* top = Named(change, "TopPanel");
        Control* board = Named(change, "BoardPanel");
        Control* bottom = Named(change, "BottomPanel");
        EXPECT_EQ(board->Top, top->Top + top->Height) << size.first;
        EXPECT_EQ(board->Top + board->Height, bottom->Top) << size.first;
    }
}

TEST_F(PasswordMailTest, BothMailFormsTextAndItsScrollBarSpanTheSubjectsWidthAtEverySize)
{
    // The text box gives its scroll bar room within the box the layout
    // draws, as wide as the subject above it, at each size the window is
    // given after another one.
    MailUI* forms[] = {OpenShown<MailUI>(), OpenShown<SettingMailUI>()};
    for (MailUI* mail : forms) {
        SCOPED_TRACE(mail->GetClassName());
        const Control* subject = Named(mail, "SubjectEdit");
        const RichEdit* content = Content(mail);
        ASSERT_NE(subject, nullptr);
        ASSERT_NE(content, nullptr);
        // The sizes go up and down in turn, so room taken for the scroll bar at one size and not
        // given back would show as a wrong width at the next.
        for (const auto& size : {std::pair<int, int>{960, 540}, {1920, 1080}, {1280, 800}, {700, 900}, {1600, 600}}) {
            SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
            mail->OnSize(size.first, size.second);
            mail->Update(0.0f);
            // A missing scroll bar counts as width 0 and fails the next check instead of being
            // read through a null pointer. With a bar 16 wide, say, the text must be exactly 16
            // narrower than the subject.
            const int bar = content->GetVScrollBar() ? content->GetVScrollBar()->Width : 0;
            EXPECT_GT(bar, 0);
            EXPECT_EQ(content->Left, subject->Left);
            EXPECT_EQ(content->Width + bar, subject->Width);
        }
    }
}

TEST_F(PasswordMailTest, TheMailFormFillsItselfAndSendsTheLinesWithCarriageReturns)
{
    // The member must be signed in before the form is shown, since the form takes the receiver's
    // address from the member as it opens.
    SignIn();
    auto* background = OpenShown<BgUI>();
    MailUI* mail = OpenShown<MailUI>();
    EXPECT_EQ(background->GetTitle(), StringPreset::GetString(10004));
    EXPECT_EQ(EditOf(mail, "ReceiverEdit")->GetText(), "demo01@example.test");
    // The subject edit's hint is the pattern, and text 10000 goes into it. The result is cut to 62
    // bytes, not characters, so the expected text goes through the same cut.
    const std::string subject = FormatText(Named(mail, "SubjectEdit")->Hint, StringPreset::GetString(10000));
    EXPECT_EQ(EditOf(mail, "SubjectEdit")->GetText(), MailUI::CutToBytes(subject, 62));
    EXPECT_TRUE(Content(mail)->Lines.Empty());
    // Lines are joined with "\r\n" between them and none after the last, so three lines give two
    // breaks.
    Content(mail)->Lines.SetText("a\nb\nc", false);
    EXPECT_EQ(mail->GetContent(), "a\r\nb\r\nc");
    Named(mail, "OkButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(mail) != nullptr; }));
    EXPECT_EQ(BoxTag(mail), "succeed");
    EXPECT_EQ(BoxText(mail), StringPreset::GetString(1046));
    const struct {
        const char* key;
        std::string value;
    } fields[] = {{"content", "a\r\nb\r\nc"}, {"type", "1"}, {"receiver", "demo01@example.test"},
                  {"subject", EditOf(mail, "SubjectEdit")->GetText()}, {"currentVersion", "2.0.3"},
                  {"memberToken", GameCenter::GetMemberInfo().memberToken}};
    for (const auto& f : fields)
        EXPECT_EQ(Field("ZRT_O_22", f.key), f.value) << f.key;
    // The login form's mail goes back to the sign-in screen.
    Answer(mail, "OkButton");
    Run(1.0f);
    EXPECT_FALSE(mail->IsVisible());
}

TEST_F(PasswordMailTest, MissingReceiverOrContentIsRefusedBeforeSending)
{
    // Without a sign-in there is no address on record, and an empty receiver is refused with text
    // 1009. The receiver is checked before the content: once it is filled in, the complaint
    // changes to text 1047.
    MailUI* mail = OpenShown<MailUI>();
    EXPECT_EQ(EditOf(mail, "ReceiverEdit")->GetText(), "") << "no member signed in";
    Content(mail)->Lines.SetText("hello", false);
    Named(mail, "OkButton")->OnClick();
    EXPECT_EQ(BoxTag(mail), "err");
    EXPECT_EQ(BoxText(mail), StringPreset::GetString(1009));
    Answer(mail, "OkButton");
    EditOf(mail, "ReceiverEdit")->SetText("me@example.test");
    // Two kinds of empty content are tried: no line at all, and one line without text. The "\n"
    // only selects the second case and is never put into the edit itself.
    for (const char* content : {"", "\n"}) {
        Content(mail)->Clear();
        if (*content)
            Content(mail)->Lines.Add("");
        Named(mail, "OkButton")->OnClick();
        EXPECT_EQ(BoxTag(mail), "err");
        EXPECT_EQ(BoxText(mail), StringPreset::GetString(1047));
        Answer(mail, "OkButton");
    }
    EXPECT_TRUE(ManagementCalls().empty());
}

TEST_F(PasswordMailTest, WithAnAddressOnRecordAnEmptyReceiverIsSentAndAFailureIsShown)
{
    SignIn();
    SettingMailUI* mail = OpenShown<SettingMailUI>();
    EditOf(mail, "ReceiverEdit")->SetText("");
    EditOf(mail, "SubjectEdit")->SetText("");
    Content(mail)->Lines.SetText("line one\nline two", false);
    // The queued 500 serves one call only. The second press below has nothing queued and succeeds.
    Queue("ZRT_O_22", 500);
    Named(mail, "OkButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(mail) != nullptr; }));
    EXPECT_EQ(BoxTag(mail), "error") << "a failed mail is not silent";
    EXPECT_EQ(Field("ZRT_O_22", "receiver"), "");
    EXPECT_EQ(Field("ZRT_O_22", "subject"), mail->GetDefaultSubject()) << "an emptied subject sends the default";
    Answer(mail, "OkButton");
    EXPECT_EQ(Content(mail)->Lines.Count(), 2) << "nothing lost";
    // The settings' form keeps receiver and subject after a success and empties the text.
    EditOf(mail, "ReceiverEdit")->SetText("me@example.test");
    EditOf(mail, "SubjectEdit")->SetText("Hello");
    Named(mail, "OkButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(mail) != nullptr; }));
    EXPECT_EQ(BoxTag(mail), "succeed");
    Answer(mail, "OkButton");
    // The same second of program time after which the login form's mail is hidden; this form must
    // still be visible when it has passed.
    Run(1.0f);
    EXPECT_TRUE(mail->IsVisible());
    EXPECT_TRUE(Content(mail)->Lines.Empty());
    EXPECT_EQ(EditOf(mail, "ReceiverEdit")->GetText(), "me@example.test");
    EXPECT_EQ(EditOf(mail, "SubjectEdit")->GetText(), "Hello");
}

TEST_F(PasswordMailTest, TheDefaultSubjectIsFormattedSafelyAndCutOnACharacterBoundary)
{
    const std::string title = StringPreset::GetString(10000);
    // With 60 bytes of x, two bytes remain for the title. If those two are only part of a
    // character, the cut applied to the expected text drops them as well. In the last case 60 + 3
    // = 63 exceeds 62, so the whole character goes and 60 bytes remain.
    const struct {
        std::string hint;
        std::string expected;
    } cases[] = {
        {"%s", title},
        {std::string(60, 'x') + "%s", std::string(60, 'x') + title.substr(0, 2)},
        // A three-byte character that would straddle byte 62 is left out whole.
        {std::string(60, 'x') + "\xe6\xb8\xac%s", std::string(60, 'x')},
    };
    MailUI* mail = OpenShown<MailUI>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        Named(mail, "SubjectEdit")->Hint = c.hint;
        // The subject is built from the hint when the form is shown, so a new hint takes effect
        // only after hiding and showing it again.
        mail->SetVisible(false);
        mail->SetVisible(true);
        const std::string subject = EditOf(mail, "SubjectEdit")->GetText();
        EXPECT_LE(subject.size(), MailUI::kMaxSubjectBytes);
        EXPECT_EQ(subject, MailUI::CutToBytes(c.expected, MailUI::kMaxSubjectBytes));
    }
    // Conversions printf must never see are written out as they stand.
    for (const char* hostile : {"%n%s", "%*d%s", "%s%s%s%n", "%99999s"}) {
        SCOPED_TRACE(hostile);
        Named(mail, "SubjectEdit")->Hint = hostile;
        mail->SetVisible(false);
        mail->SetVisible(true);
        const std::string subject = EditOf(mail, "SubjectEdit")->GetText();
        EXPECT_LE(subject.size(), MailUI::kMaxSubjectBytes);
        // Only "%n" and "%*" must come out as written at the start. A leading "%s" is replaced by
        // the title, and for "%99999s" just the length limit is checked.
        if (hostile[1] != 's' && hostile[1] != '9') {
            EXPECT_EQ(subject.substr(0, 2), std::string(hostile, 2));
        }
    }
    // The text is 2 + 3 = 5 bytes: a limit of 4 falls inside the character and leaves "ab", while
    // a limit of 5 keeps it all.
    EXPECT_EQ(MailUI::CutToBytes("ab\xe6\xb8\xac", 4), "ab");
    EXPECT_EQ(MailUI::CutToBytes("ab\xe6\xb8\xac", 5), "ab\xe6\xb8\xac");
    EXPECT_EQ(MailUI::CutToBytes("ab\xe6\xb8", 62), "ab") << "a broken character ends the text";
}

} // namespace
