// Registration and its phone verification against the local services: the
// account check (blanks removed, an address without "@" refused before
// anything goes out), the password rules shared with the password change,
// the SMS code, the registration with its sign-in, and what each result of
// the service does to the two screens.
#include "accountfixture.h"

#include "Vexo/widgets/edit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/changepasswordui.h"
#include "source/dialogs/passwordrules.h"
#include "source/dialogs/registerui.h"
#include "source/dialogs/verifyui.h"
#include "source/frame/stringids.h"

#include <tuple>

namespace {

// The helpers follow the order a user would: AcceptedRegistration gets the account through the
// service's check and leaves OK enabled, then OpenVerification fills in the password and presses
// that OK. Tests that need a verification over its form go through both, in this order.
class RegisterUITest : public AccountDialogsTest {
protected:
    // The cast gives null for a widget that is not an Edit, and callers use the result at once, so
    // the name must belong to an Edit.
    static Edit* EditOf(UI* ui, const char* name) { return dynamic_cast<Edit*>(Named(ui, name)); }

    // A registration screen whose account the service accepted.
    RegisterUI* AcceptedRegistration(const std::string& account)
    {
        auto* registration = OpenShown<RegisterUI>();
        EditOf(registration, "NameEdit")->SetText(account);
        Named(registration, "ConfirmButton")->OnClick();
        // The reply arrives later than the click, and OK becoming enabled is the sign that the
        // account was accepted.
        EXPECT_TRUE(PumpUntil([&] { return Named(registration, "OkButton")->Enabled; }));
        return registration;
    }

    // The verification opened over the screen with an accepted password.
    VerifyUI* OpenVerification(RegisterUI* registration, const std::string& password)
    {
        // With both edits equal, only the length and character rules can still refuse, so the
        // password has to pass those two or no verification opens.
        EditOf(registration, "PasswordEdit")->SetText(password);
        EditOf(registration, "ConfirmEdit")->SetText(password);
        Named(registration, "OkButton")->OnClick();
        VerifyUI* verify = registration->GetVerifyDialog();
        // An ASSERT cannot be used in a function that returns a value, so a missing dialog is only
        // recorded here and callers assert on the pointer again before using it.
        EXPECT_NE(verify, nullptr);
        return verify;
    }

    // The SMS code the service sent to the number.
    std::string SentCode(const std::string& mobile)
    {
        // The codes are read from the service's own state, under "sms" and then the number. A
        // number without an entry gives an empty string rather than a failure.
        MarkupNode root;
        JsonDocument(&root).Parse(Management("state", "", "GET"));
        MarkupNode* sms = root.FindChild("sms");
        MarkupNode* code = sms ? sms->FindChild(mobile) : nullptr;
        return code ? code->Value() : std::string();
    }
};

TEST_F(RegisterUITest, TheAccountIsCheckedWithoutItsBlanksAndOnlyAsAnAddress)
{
    RegisterUI* registration = OpenShown<RegisterUI>();
    EXPECT_FALSE(Named(registration, "OkButton")->Enabled);
    EXPECT_FALSE(Named(registration, "VerifyLabel")->Visible);
    Edit* name = EditOf(registration, "NameEdit");
    // No "@": refused here, nothing sent.
    name->SetText("someone.example");
    Named(registration, "ConfirmButton")->OnClick();
    EXPECT_EQ(BoxText(registration), StringPreset::GetString(1022));
    EXPECT_EQ(BoxTag(registration), "");
    Answer(registration, "OkButton");
    // Settling first gives a wrongly sent request time to reach the log; an empty log read right
    // after the click would prove nothing.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(ManagementCalls().empty());
    // Only blanks leave the account; the edit shows what was sent.
    name->SetText(" a b@c.d ");
    Named(registration, "ConfirmButton")->OnClick();
    // The blanks before, inside and after the account all go, and the edit is rewritten during the
    // click, before any reply.
    EXPECT_EQ(name->GetText(), "ab@c.d");
    ASSERT_TRUE(WaitForCall("ZRT_O_03"));
    EXPECT_EQ(Field("ZRT_O_03", "account"), "ab@c.d");
    ASSERT_TRUE(PumpUntil([&] { return Named(registration, "OkButton")->Enabled; }));
    EXPECT_TRUE(Named(registration, "VerifyLabel")->Visible);
    // An edit after the check leaves OK usable.
    name->SetText("ab@c.de");
    EXPECT_TRUE(Named(registration, "OkButton")->Enabled);
}

TEST_F(RegisterUITest, ARefusedAccountIsShownAndEmptiedAndSilentCodesOnlyEmptyIt)
{
    // The cases run one after another on the same screen, so each also shows that the refusal
    // before it left the form usable.
    const struct {
        int result;
        bool box;
    } cases[] = {{903, true}, {500, true}, {912, false}, {943, false}};
    RegisterUI* registration = OpenShown<RegisterUI>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The result has to be queued before the click, so that it is waiting when the account
        // check arrives.
        Queue("ZRT_O_03", c.result);
        EditOf(registration, "NameEdit")->SetText("taken@example.test");
        Named(registration, "ConfirmButton")->OnClick();
        // The emptied edit is the one sign that all four results share, since the silent ones show
        // no box to wait for.
        ASSERT_TRUE(PumpUntil([&] { return EditOf(registration, "NameEdit")->GetText().empty(); }));
        EXPECT_FALSE(Named(registration, "OkButton")->Enabled);
        EXPECT_EQ(VisibleBox(registration) != nullptr, c.box);
        if (c.box) {
            EXPECT_EQ(BoxTag(registration), "error");
            // The box must be gone before the next case, or a silent result would seem to have
            // shown one.
            Answer(registration, "OkButton");
        }
    }
}

TEST_F(RegisterUITest, AReplyWithoutAResultIsARefusalNotASuccess)
{
    // The queued reply carries a message but no result, so reading the missing value as a success
    // would enable OK and fail the test.
    Management("queue", R"({"txid":"ZRT_O_03","reply":{"message":"no result here"}})");
    RegisterUI* registration = OpenShown<RegisterUI>();
    EditOf(registration, "NameEdit")->SetText("new@example.test");
    Named(registration, "ConfirmButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return EditOf(registration, "NameEdit")->GetText().empty(); }));
    EXPECT_FALSE(Named(registration, "OkButton")->Enabled);
}

// One table for both screens that take a new password.
struct PasswordCase {
    // The fault is both the value PasswordRuleFault returns and the id of the string the screens
    // show in their box; 0 means the pair is accepted.
    const char* password;
    const char* repetition;
    int fault;
};
// The order tested is password length, characters, repetition length, then equality. Lengths are
// in bytes: the two Chinese characters take three each in UTF-8, so that password has 14 bytes,
// passes the length rule and is refused for its characters. "abc 1234" has 8 bytes, so its blank
// is reported before the short repetition is looked at.
const PasswordCase kPasswordCases[] = {
    {"abc1234", "abc1234", 1005},              // 7 bytes
    {"", "", 1005},
    {"abc def12", "abc def12", 1028},          // a blank
    {"密碼abc12345", "密碼abc12345", 1028},     // Chinese with ASCII
    {"abcd1234", "abc1234", 1007},             // a 7-byte repetition
    {"abcd1234", "abcd1235", 1006},            // a different one
    {"abcd1234", "abcd1234", 0},               // 8 letters and digits
    // Two faults at once: the earlier rule speaks.
    {"abc 1234", "abc", 1028},                 // a blank, and a short repetition
    {"abc", "abc", 1005},                      // short, and a short repetition
    {"密碼abc12345", "other123", 1028},         // foreign, and a different repetition
    {"abcd1234", "abc", 1007},                 // a short repetition that also differs
};

TEST(PasswordRuleFault, TheRulesApplyInTheirOrder)
{
    for (const PasswordCase& c : kPasswordCases) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.repetition);
        EXPECT_EQ(PasswordRuleFault(c.password, c.repetition), c.fault);
    }
    // A thousand characters are accepted, so no upper limit applies up to there. One more byte at
    // the end of the repetition gives 1006, which shows that the comparison reaches the end of
    // both strings.
    const std::string longOne(1000, 'a');
    EXPECT_EQ(PasswordRuleFault(longOne, longOne), 0);
    EXPECT_EQ(PasswordRuleFault(longOne, longOne + "b"), 1006);
    // The last byte opens a three-byte UTF-8 character that never follows. The pair also differs,
    // but the character rule comes first.
    EXPECT_EQ(PasswordRuleFault(std::string(999, 'a') + "\xe5", longOne), 1028) << "a cut character";
}

TEST_F(RegisterUITest, BothPasswordScreensRefuseWhatTheRulesRefuseAndSendNothing)
{
    SignIn();
    // The sign-in's calls are all logged before the count is taken.
    ASSERT_TRUE(Settle());
    const size_t callsBefore = ManagementCalls().size();
    RegisterUI* registration = AcceptedRegistration("fresh@example.test");
    auto* change = new ChangePasswordUI;
    ASSERT_TRUE(change->Open(false));
    change->ShowModal(true);
    // Each row names a screen and its two password edits, so one loop can put both screens through
    // the same table.
    const std::tuple<UI*, const char*, const char*> screens[] = {
        {registration, "PasswordEdit", "ConfirmEdit"},
        {change, "NewCodeEdit", "CheckCodeEdit"},
    };
    for (const auto& screen : screens) {
        UI* ui = std::get<0>(screen);
        for (const PasswordCase& c : kPasswordCases) {
            // The accepted pair is left out because it would open the verification on the
            // registration screen, and the check after the loops expects none.
            if (c.fault == 0)
                continue;
            SCOPED_TRACE(std::string(ui->GetClassName()) + " " + c.password + "/" + c.repetition);
            EditOf(ui, std::get<1>(screen))->SetText(c.password);
            EditOf(ui, std::get<2>(screen))->SetText(c.repetition);
            Named(ui, "OkButton")->OnClick();
            EXPECT_EQ(BoxText(ui), StringPreset::GetString(c.fault));
            EXPECT_EQ(BoxTag(ui), "");
            Answer(ui, "OkButton");
        }
    }
    EXPECT_EQ(registration->GetVerifyDialog(), nullptr) << "no verification after a refusal";
    // A refusal that asked anyway is logged once it is answered.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ManagementCalls().size(), callsBefore + 1) << "only the account check went out";
}

TEST_F(RegisterUITest, TheVerificationAsksForPhoneAndCodeAndResendsACode)
{
    RegisterUI* registration = AcceptedRegistration("fresh@example.test");
    VerifyUI* verify = OpenVerification(registration, "abcd1234");
    ASSERT_NE(verify, nullptr);
    EXPECT_TRUE(verify->IsVisible());
    EXPECT_TRUE(verify->IsModal());
    // The form's controls have no manager while the verification is up; they get it back when it
    // closes, as the test of the code refusals checks.
    EXPECT_FALSE(Named(registration, "NameEdit")->GetManager()) << "the form's controls step aside";
    EXPECT_FALSE(Named(verify, "VerifyLabel")->Visible);
    ASSERT_TRUE(Settle());
    const size_t callsBefore = ManagementCalls().size();
    Named(verify, "ResendButton")->OnClick();
    EXPECT_EQ(BoxText(verify), StringPreset::GetString(1002));
    Answer(verify, "OkButton");
    // Both buttons ask for the phone first. Once it is filled in, OK goes on to miss the code and
    // shows 1003 instead of 1002.
    Named(verify, "OkButton")->OnClick();
    EXPECT_EQ(BoxText(verify), StringPreset::GetString(1002));
    Answer(verify, "OkButton");
    EditOf(verify, "PhoneEdit")->SetText("0912345678");
    Named(verify, "OkButton")->OnClick();
    EXPECT_EQ(BoxText(verify), StringPreset::GetString(1003));
    Answer(verify, "OkButton");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ManagementCalls().size(), callsBefore);
    // A code is asked for with type 1; the box says it went, and only the
    // ones after it say it went again.
    const struct {
        const char* tag;
        int text;
    } sends[] = {{"sent", StringId::kCodeSent}, {"resent", StringId::kCodeResent}, {"resent", StringId::kCodeResent}};
    for (const auto& send : sends) {
        SCOPED_TRACE(send.tag);
        Named(verify, "ResendButton")->OnClick();
        // The box comes with the reply, so it has to be waited for, and each one is answered
        // before the next click so that the wait cannot end on an old box.
        ASSERT_TRUE(PumpUntil([&] { return VisibleBox(verify) != nullptr; }));
        EXPECT_EQ(BoxTag(verify), send.tag);
        EXPECT_EQ(BoxText(verify), StringPreset::GetString(send.text));
        EXPECT_EQ(Field("ZRT_O_05", "mobile"), "0912345678");
        EXPECT_EQ(Field("ZRT_O_05", "type"), "1");
        Answer(verify, "OkButton");
    }
    // If the two strings were equal, the text checks in the loop could not tell a first code from
    // a repeated one.
    EXPECT_NE(StringPreset::GetString(StringId::kCodeSent), StringPreset::GetString(StringId::kCodeResent));
    // A refused code request is shown as the service's error.
    Queue("ZRT_O_05", 500);
    Named(verify, "ResendButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(verify) != nullptr; }));
    EXPECT_EQ(BoxTag(verify), "error");
}

TEST_F(RegisterUITest, ARegistrationSignsTheNewAccountInAndReturnsToTheSignIn)
{
    // The background is opened first so that its title can be followed: 10002 while the form is
    // up, 10005 once the verification covers it.
    auto* background = OpenShown<BgUI>();
    RegisterUI* registration = AcceptedRegistration("  new@example.test");
    EXPECT_EQ(background->GetTitle(), StringPreset::GetString(10002));
    VerifyUI* verify = OpenVerification(registration, "abcd1234");
    ASSERT_NE(verify, nullptr);
    EXPECT_EQ(background->GetTitle(), StringPreset::GetString(10005));
    EditOf(verify, "PhoneEdit")->SetText("0987654321");
    // A code has to be requested before SentCode can find one under this number, and waiting for
    // the box ensures that the service has replied.
    Named(verify, "ResendButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(verify) != nullptr; }));
    Answer(verify, "OkButton");
    EditOf(verify, "OtpCodeEdit")->SetText(SentCode("0987654321"));
    // The account as it stands in the edit when OK is pressed.
    EditOf(registration, "NameEdit")->SetText("new@example.test");
    Named(verify, "OkButton")->OnClick();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(registration) != nullptr; }));
    EXPECT_EQ(BoxTag(registration), "msg_success");
    EXPECT_EQ(BoxText(registration), StringPreset::GetString(1011));
    // The call joins both screens: account and passwords come from the form, the mobile number
    // from the verification. The name is not typed anywhere in this test.
    const struct {
        const char* key;
        const char* value;
    } fields[] = {{"account", "new@example.test"}, {"mobile", "0987654321"}, {"pwd1", "abcd1234"},
                  {"pwd2", "abcd1234"},           {"name", "test"}};
    for (const auto& f : fields)
        EXPECT_EQ(Field("ZRT_O_04", f.key), f.value) << f.key;
    // The sign-in follows without another click, while the success box is still open, so its state
    // is waited for before its call is read.
    ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
    EXPECT_EQ(Field("ZRT_O_01", "account"), "new@example.test");
    // Any answer returns to the sign-in screen; the verification goes with the form.
    Answer(registration, "OkButton");
    // Time has to pass before the two screens are checked, as the return to the sign-in is not
    // expected at once.
    Run(1.0f);
    EXPECT_FALSE(registration->IsVisible());
    EXPECT_FALSE(verify->IsVisible());
}

TEST_F(RegisterUITest, OnlyTheCodeRefusalsKeepTheVerificationOpen)
{
    // Three outcomes are told apart. 906 to 908 show a box and keep the verification, so the user
    // can correct the code; 500 shows a box but closes it; 912 and 943 close it without a word.
    const struct {
        int result;
        bool keeps;
        bool box;
    } cases[] = {{906, true, true}, {907, true, true}, {908, true, true},
                 {500, false, true}, {912, false, false}, {943, false, false}};
    RegisterUI* registration = AcceptedRegistration("fresh@example.test");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The verification is opened anew over the same form for each case, which works only if
        // the case before closed it and gave the form its controls back.
        VerifyUI* verify = OpenVerification(registration, "abcd1234");
        ASSERT_NE(verify, nullptr);
        EditOf(verify, "PhoneEdit")->SetText("0912345678");
        EditOf(verify, "OtpCodeEdit")->SetText("123456");
        Queue("ZRT_O_04", c.result);
        Named(verify, "OkButton")->OnClick();
        // Settling is used instead of waiting for a box, because two of the cases never show one.
        ASSERT_TRUE(Settle());
        EXPECT_EQ(verify->IsVisible(), c.keeps);
        EXPECT_EQ(VisibleBox(registration) != nullptr, c.box);
        EXPECT_EQ(Named(registration, "NameEdit")->GetManager() != nullptr, !c.keeps)
            << "controls back exactly when the verification closed";
        if (c.box)
            Answer(registration, "OkButton");
        // Only a kept verification still needs closing by hand. That is why its result is Cancel,
        // while one closed by the service's answer has no result: for 906 the button sets Cancel,
        // for 500 it stays None.
        if (verify->IsVisible())
            Named(verify, "CancelButton")->OnClick();
        EXPECT_EQ(verify->GetResult(), c.keeps ? UI::kResultCancel : UI::kResultNone);
        EXPECT_TRUE(Named(registration, "NameEdit")->GetManager());
    }
    // None of the six refusals may lead to a sign-in, and 2 is the state the successful
    // registration waits for.
    EXPECT_NE(GameCenter::GetLoginState(), 2);
}

TEST_F(RegisterUITest, WithoutItsFormTheVerificationClosesAsCancelled)
{
    // The dialog is opened directly, with no registration behind it. Phone and code are both
    // filled in so that OK gets past its own checks and reaches the point where the form is
    // needed.
    auto* verify = new VerifyUI;
    ASSERT_TRUE(verify->Open(false));
    verify->ShowModal(true);
    EditOf(verify, "PhoneEdit")->SetText("0912345678");
    EditOf(verify, "OtpCodeEdit")->SetText("123456");
    Named(verify, "OkButton")->OnClick();
    // Checked straight after the click, with no frames run between, so the dialog has to close
    // within the click itself.
    EXPECT_FALSE(verify->IsVisible());
    EXPECT_EQ(verify->GetResult(), UI::kResultCancel);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(ManagementCalls().empty());
}

TEST_F(RegisterUITest, EscapeAndCancelReturnAndEveryShowingStartsEmpty)
{
    RegisterUI* registration = AcceptedRegistration("fresh@example.test");
    EditOf(registration, "PasswordEdit")->SetText("abcd1234");
    // Back goes through the manager rather than to a button, so its routing to the registration is
    // tested too; true means the event was taken.
    EXPECT_TRUE(context->GetUIManager()->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
    Run(1.0f);
    EXPECT_FALSE(registration->IsVisible());
    // The same screen object is shown again, so the account and password typed before have to be
    // cleared by hiding or showing it, not by building a new one.
    registration->SetVisible(true);
    for (const char* name : {"NameEdit", "PasswordEdit", "ConfirmEdit"})
        EXPECT_EQ(EditOf(registration, name)->GetText(), "") << name;
    // The earlier acceptance must not survive either, or OK would be usable for an account that
    // was never checked.
    EXPECT_FALSE(Named(registration, "OkButton")->Enabled);
    EXPECT_FALSE(Named(registration, "VerifyLabel")->Visible);
    Named(registration, "CancelButton")->OnClick();
    Run(1.0f);
    EXPECT_FALSE(registration->IsVisible());
}

} // namespace
