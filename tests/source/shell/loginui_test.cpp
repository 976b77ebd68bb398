// The sign-in screen against the local services: the fields and their
// buttons, remembering (never keeping a password the user did not ask to
// keep), a good sign-in (ZRT_O_01 then ZRT_O_06, login state 2, the main
// frame takes over), refusals with the text of their code, the agreement before
// registration, and the background with its title.
#include "signinfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/edit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/clipboardmenuui.h"
#include "source/dialogs/eula_ui.h"
#include "source/dialogs/registerui.h"
#include "source/frame/appevents.h"
#include "source/frame/customui.h"
#include "source/shell/loginui.h"
#include "support/screenfixture.h"

#include <filesystem>

namespace {

// Works the sign-in screen through its own fields and buttons against local services, and checks
// the screen, the stored profile and the calls that went out. A test opens the screen, fills the
// two fields, signs in by button, key or direct call, then pumps frames until the login state is 2
// or a message box is up, since the reply comes later than the call. The main frame appears only
// where a test sets a factory for it, and StandInScreen then takes its place. Other tests follow
// the agreement, the forms that replace the sign-in, the clipboard menu and the background's
// title.
constexpr int kEnter = 13;
constexpr int kTab = 9;

// A screen standing in for one that arrives later (the main frame, the
// registration form), on a small layout of its own.
class StandInScreen : public CustomUI {
public:
    // The base class is initialised first and gets a copy of the name; only then is the parameter
    // moved into className_. Moving it into the base as well would leave className_ empty.
    StandInScreen(std::string className, std::string layout)
        : CustomUI(className), className_(std::move(className)), layout_(std::move(layout))
    {
    }
    // The pointer stays good as long as the screen does, because className_ is not changed after
    // construction.
    const char* GetClassName() const override { return className_.c_str(); }
    // Another instance has to be given the same name and layout, as both are chosen at run time
    // and not fixed by the class.
    std::unique_ptr<UI> CreateInstance() const override
    {
        return std::make_unique<StandInScreen>(className_, layout_);
    }
    std::string GetLayoutFile() const override { return layout_; }

private:
    std::string className_;
    std::string layout_;
};

// Adds to the sign-in fixture what these tests share: opening the screen, filling its fields,
// reading its message box, and a small layout file for the screens that take its place.
class LoginUITest : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that function, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        standInLayout = scratch.Write("standin.xml", LayoutXml({LayoutObject("BasePanel", 0, 0, 1920, 1024, 3)}));
    }

    // The tests do not delete the screen: they call Close and run a few frames, after which it is
    // gone. EXPECT is used because the function returns a pointer, which ASSERT does not allow.
    LoginUI* OpenLogin()
    {
        auto* login = new LoginUI;
        EXPECT_TRUE(login->Open(true));
        login->SetVisible(true);
        return login;
    }

    // A widget that is absent or not a check box counts as unchecked.
    static bool Checked(LoginUI* login, const char* name)
    {
        auto* box = dynamic_cast<CheckBox*>(login->GetWidget(name));
        return box && box->Checked;
    }

    // Sets the whole text at once. The test of the long address sends single characters instead,
    // because the length limit is checked there key by key.
    static void Type(Edit* edit, const std::string& text) { edit->SetText(text); }

    // Joins the lines without anything between them, so that an expected sentence is found even
    // when the viewer broke it over several lines. Without a visible box the result is empty, so a
    // test that looks for the absence of a text first makes sure that a box is up.
    std::string BoxText(UI* ui)
    {
        CMessageBoxUI* box = VisibleBox(ui);
        HTMLViewer* viewer = box ? box->GetTextViewer() : nullptr;
        std::string text;
        if (viewer)
            for (const std::string& line : viewer->Document.Lines())
                text += line;
        return text;
    }

    TempFolder scratch;
    std::string standInLayout;
};

TEST_F(LoginUITest, OpensWithItsBackgroundTitledAndEmptyFields)
{
    LoginUI* login = OpenLogin();
    BgUI* background = login->GetBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->IsVisible());
    EXPECT_TRUE(background->HasStyle(UI::kStyleBottommost));
    EXPECT_EQ(background->GetTitle(), StringPreset::GetString(10001));
    EXPECT_EQ(background->GetVersionText(), StringPreset::GetString(12) + "2.0.3");
    // The account field has the focus from the start, so the user can type without a click.
    EXPECT_TRUE(login->GetAccountEdit()->IsFocused());
    EXPECT_FALSE(login->GetWidget("ClearButton0")->Visible);
    EXPECT_FALSE(login->GetWidget("ClearButton1")->Visible);
    EXPECT_FALSE(Checked(login, "AccountButton"));
    EXPECT_FALSE(Checked(login, "PswdButton"));
    // The background goes with the sign-in screen.
    login->Close();
    // Closing takes effect over the following frames, so the background is looked for only after
    // some have run.
    Run(0.05f);
    EXPECT_EQ(Find<BgUI>("BgUI"), nullptr);
}

TEST_F(LoginUITest, AnEmptyFieldAsksForBothAndSendsNothing)
{
    // Nothing filled in, then each field on its own: all three get the same text, and none may
    // reach the service.
    const struct {
        const char* account;
        const char* password;
    } cases[] = {{"", ""}, {"demo01", ""}, {"", "secret88"}};
    LoginUI* login = OpenLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.password);
        Type(login->GetAccountEdit(), c.account);
        Type(login->GetPasswordEdit(), c.password);
        login->GetWidget("ConfirmButton")->OnClick();
        CMessageBoxUI* box = VisibleBox(login);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetRequest().mode, MessageBoxRequest::kOk);
        EXPECT_NE(BoxText(login).find(StringPreset::GetString(1001)), std::string::npos);
        // The box is answered before the next round, or that round could find this one still
        // standing.
        Answer(login, "OkButton");
    }
    // Gives a call that was wrongly sent time to reach the services before their list is read.
    Run(0.2f);
    EXPECT_TRUE(ManagementCalls().empty());
}

TEST_F(LoginUITest, AGoodSignInRunsLoginThenMemberInformationAndHandsTheWindowToTheMainFrame)
{
    UI* frame = nullptr;
    // frame stays null until the factory is called, so the check below also proves that the window
    // was really handed over.
    App::SetMainFrameFactory([&]() {
        auto* made = new StandInScreen("MainFrameUI", standInLayout);
        frame = made;
        return made;
    });
    LoginUI* login = OpenLogin();
    Type(login->GetAccountEdit(), "demo01");
    Type(login->GetPasswordEdit(), "secret88");
    // Enter in the password field signs in, as the button does.
    login->GetPasswordEdit()->OnKeyDown(kEnter);
    ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
    // The order matters: the member information is asked for only after the login was accepted.
    EXPECT_EQ(ManagementCalls(), (std::vector<std::string>{"ZRT_O_01", "ZRT_O_06"}));
    // One more frame gives the hand-over its turn after the state has changed.
    Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_TRUE(frame->HasStyle(UI::kStyleTopmost));
    Run(0.05f);
    EXPECT_EQ(Find<LoginUI>("LoginUI"), nullptr);
    // The account is remembered; the password, not asked for, is kept nowhere.
    EXPECT_EQ(profile->Account, "demo01");
    EXPECT_EQ(profile->Password, "");
    const std::string saved = TempFolder::Read(userFolder / "user_profile.xml");
    // An empty file would not contain the password either, so the search below means something
    // only when there is content.
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved.find("secret88"), std::string::npos);
}

// The account is the e-mail address registration took (up to 128
// characters): one of 33 is typed whole, key by key, and signs in; past 128
// a key adds nothing.
TEST_F(LoginUITest, ALongEmailIsTypedWholeAndSignsIn)
{
    const std::string email = "long.member.name1@example-mail.tw";
    ASSERT_EQ(email.size(), 33u);
    std::string reply;
    // Adds a member whose e-mail address differs from the account name "long01", so the sign-in
    // below works only if the service accepts the address.
    ASSERT_EQ(services->Control("POST", "management/state",
                                "{\"accounts\": {\"long01\": {\"pwd\": \"secret88\", \"memberId\": \"M0000000002\", "
                                "\"mobile\": \"0912000002\", \"nickname\": \"Long\", \"email\": \"" +
                                    email + "\"}}}",
                                reply),
              200)
        << reply;
    App::SetMainFrameFactory([&]() { return new StandInScreen("MainFrameUI", standInLayout); });
    LoginUI* login = OpenLogin();
    Edit* account = login->GetAccountEdit();
    // Two keys more than the field takes: the last two are ignored and the length stays at 128.
    for (int i = 0; i < 130; ++i)
        account->OnChar("a");
    EXPECT_EQ(account->GetText().size(), 128u);
    // The field is full, so without this no character of the address would be taken.
    account->SetText(std::string());
    // One byte makes one key press here because the address is plain ASCII; a character of several
    // bytes would have to go in as one string.
    for (char c : email)
        account->OnChar(std::string(1, c));
    EXPECT_EQ(account->GetText(), email);
    Type(login->GetPasswordEdit(), "secret88");
    login->GetPasswordEdit()->OnKeyDown(kEnter);
    EXPECT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; })) << BoxText(login);
}

TEST_F(LoginUITest, WithoutAMainFrameTheSignedInScreenStaysQuiet)
{
    LoginUI* login = OpenLogin();
    Type(login->GetAccountEdit(), "demo01");
    Type(login->GetPasswordEdit(), "secret88");
    login->Login();
    ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
    Run(0.1f);
    EXPECT_EQ(Find<LoginUI>("LoginUI"), login);
    // The screen stays open because no main frame was set to replace it, but it takes no more
    // input once signed in.
    EXPECT_FALSE(login->IsEnabled());
}

TEST_F(LoginUITest, ARefusalShowsTheTextOfItsCodeAndLeavesTheButtonUsable)
{
    LoginUI* login = OpenLogin();
    Type(login->GetAccountEdit(), "demo01");
    Type(login->GetPasswordEdit(), "wrong");
    login->Login();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(login) != nullptr; }));
    EXPECT_EQ(VisibleBox(login)->GetRequest().tag, "error");
    // The service's own wording is not the screen's language.
    EXPECT_EQ(BoxText(login).find("wrong account or password"), std::string::npos) << BoxText(login);
    // The service refuses a wrong password with the code whose text says so.
    EXPECT_NE(BoxText(login).find(StringPreset::GetString(902)), std::string::npos) << BoxText(login);
    // The user must be able to try again after a refusal without reopening the screen.
    EXPECT_TRUE(login->GetWidget("ConfirmButton")->Enabled);
    EXPECT_EQ(GameCenter::GetLoginState(), 0);
    // After a refusal the second call, for the member information, is not sent.
    EXPECT_EQ(ManagementCalls(), (std::vector<std::string>{"ZRT_O_01"}));
}

TEST_F(LoginUITest, ARefusalIsShownByItsCodeWhateverTheServiceSays)
{
    struct Case {
        const char* what;
        int result;
        const char* message;
        std::string expected;
    };
    // Code 1002 has a text in the string table. 5000 has none, so string 16 is used with the
    // number filled in. Both messages contain "locked", and the first also markup, so any use of
    // the service's wording would show.
    const Case cases[] = {
        {"a code with a text of its own", 1002, "<b>locked</b> & closed", StringPreset::GetString(1002)},
        {"a code without one", 5000, "locked", StringPreset::GetString(16, 5000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty text is found in any string, which would make the check below pass whatever the
        // box says.
        ASSERT_FALSE(c.expected.empty());
        // Puts the reply in line for the next login call. The account and password below are
        // valid, so the refusal can come only from this reply.
        Management("queue", std::string(R"({"txid":"ZRT_O_01","reply":{"result":)") + std::to_string(c.result) +
                                R"(,"message":")" + c.message + R"("}})");
        LoginUI* login = OpenLogin();
        Type(login->GetAccountEdit(), "demo01");
        Type(login->GetPasswordEdit(), "secret88");
        login->Login();
        ASSERT_TRUE(PumpUntil([&] { return VisibleBox(login) != nullptr; }));
        EXPECT_EQ(VisibleBox(login)->GetRequest().tag, "error");
        EXPECT_NE(BoxText(login).find(c.expected), std::string::npos) << BoxText(login);
        EXPECT_EQ(BoxText(login).find("locked"), std::string::npos);
        // The box goes with its screen; left open, it would end the next round's wait before the
        // new reply is in.
        login->Close();
        Run(0.05f);
    }
}

TEST_F(LoginUITest, RememberingThePasswordRemembersTheAccountAndForgettingItDropsIt)
{
    LoginUI* login = OpenLogin();
    // One click ticks both boxes: a kept password is of no use without its account, so the second
    // follows the first.
    login->GetWidget("PswdButton")->OnClick();
    EXPECT_TRUE(Checked(login, "PswdButton"));
    EXPECT_TRUE(Checked(login, "AccountButton"));
    EXPECT_TRUE(profile->SavePassword);
    EXPECT_TRUE(profile->SaveAccount);
    Type(login->GetAccountEdit(), "demo01");
    Type(login->GetPasswordEdit(), "secret88");
    login->Login();
    // No frame has run since Login was called, so the password is put into the profile at the call
    // and not when the reply arrives.
    EXPECT_EQ(profile->Password, "secret88");
    // Unchecked: the kept password goes.
    login->GetWidget("PswdButton")->OnClick();
    EXPECT_FALSE(profile->SavePassword);
    EXPECT_EQ(profile->Password, "");
    // The link goes one way only: dropping the password leaves the account remembered.
    EXPECT_TRUE(profile->SaveAccount);
    login->GetWidget("AccountButton")->OnClick();
    EXPECT_FALSE(profile->SaveAccount);
}

TEST_F(LoginUITest, RememberedFieldsArePrefilledWithTheirClearButtons)
{
    // The profile may hold a password while the box to keep it is clear (a
    // profile written by an older release, or edited): only the box decides
    // what the field shows.
    const struct {
        bool saveAccount;
        bool savePassword;
        const char* stored;
        const char* account;
        const char* password;
    } cases[] = {
        {false, false, "", "", ""},
        {true, false, "", "demo01", ""},
        {true, true, "secret88", "demo01", "secret88"},
        {true, false, "secret88", "demo01", ""},
        {false, false, "secret88", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.password + " stored " + c.stored);
        // Set before the screen is opened, because the fields and boxes are filled from the
        // profile at that moment.
        profile->SaveAccount = c.saveAccount;
        profile->SavePassword = c.savePassword;
        profile->Account = "demo01";
        profile->Password = c.stored;
        LoginUI* login = OpenLogin();
        EXPECT_EQ(login->GetAccountEdit()->GetText(), c.account);
        EXPECT_EQ(login->GetPasswordEdit()->GetText(), c.password);
        // A clear button shows exactly when its field holds text, so the expectation is read off
        // the first character of the expected text.
        EXPECT_EQ(login->GetWidget("ClearButton0")->Visible, *c.account != '\0');
        EXPECT_EQ(login->GetWidget("ClearButton1")->Visible, *c.password != '\0');
        EXPECT_EQ(Checked(login, "AccountButton"), c.saveAccount);
        EXPECT_EQ(Checked(login, "PswdButton"), c.savePassword);
        login->Close();
        Run(0.05f);
    }
}

TEST_F(LoginUITest, KeysMoveTheFocusAndClearButtonsEmptyTheirField)
{
    LoginUI* login = OpenLogin();
    Edit* account = login->GetAccountEdit();
    Edit* password = login->GetPasswordEdit();
    // Enter in the password field with no account goes back to the account.
    Type(password, "secret88");
    password->SetFocus();
    // The password alone is not enough to sign in, so Enter moves to the empty field and sends
    // nothing.
    password->OnKeyDown(kEnter);
    EXPECT_TRUE(account->IsFocused());
    EXPECT_TRUE(ManagementCalls().empty());
    // Tab (or Enter) in the account field goes on to the password.
    Type(account, "demo01");
    account->OnKeyDown(kTab);
    EXPECT_TRUE(password->IsFocused());
    EXPECT_TRUE(login->GetWidget("ClearButton0")->Visible);
    // Clearing hides the button, since there is nothing left to clear, and puts the cursor back in
    // the field.
    login->GetWidget("ClearButton0")->OnClick();
    EXPECT_EQ(account->GetText(), "");
    EXPECT_FALSE(login->GetWidget("ClearButton0")->Visible);
    EXPECT_TRUE(account->IsFocused());
    // The eye shows the password in clear while it is down.
    auto* eye = dynamic_cast<Button*>(login->GetWidget("EyeButton"));
    ASSERT_NE(eye, nullptr);
    // "*" stands in for each character on the screen, and an empty string shows the text itself.
    // The stored text is the same either way.
    EXPECT_EQ(password->PasswordChar, "*");
    // The handler goes by the button's Down state, and calling OnClick directly does not change
    // it, so the test sets it first.
    eye->Down = true;
    eye->OnClick();
    EXPECT_EQ(password->PasswordChar, "");
    eye->Down = false;
    eye->OnClick();
    EXPECT_EQ(password->PasswordChar, "*");
    EXPECT_EQ(password->GetText(), "secret88");
}

TEST_F(LoginUITest, TheAgreementComesFirstAndOnlyAcceptingOpensRegistration)
{
    LoginUI* login = OpenLogin();
    login->GetWidget("RegisterButton")->OnClick();
    EULA_UI* agreement = login->GetAgreement();
    ASSERT_NE(agreement, nullptr);
    EXPECT_TRUE(agreement->IsVisible());
    EXPECT_TRUE(agreement->IsModal());
    EXPECT_FALSE(login->GetAccountEdit()->GetManager()) << "the sign-in controls are off the screen";
    // Escape declines: the controls come back, nothing else opens.
    EXPECT_TRUE(context->GetUIManager()->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
    Run(0.05f);
    EXPECT_FALSE(agreement->IsVisible());
    EXPECT_EQ(agreement->GetResult(), UI::kResultCancel);
    EXPECT_TRUE(login->GetAccountEdit()->GetManager());
    EXPECT_TRUE(login->IsVisible());
    // Accepting: the sign-in screen steps aside for the registration form.
    login->GetWidget("RegisterButton")->OnClick();
    EXPECT_EQ(login->GetAgreement(), agreement) << "made once";
    // The agreement is used a second time after it was declined, so its earlier result must not
    // stand in the way of accepting.
    Named(agreement, "OkButton")->OnClick();
    Run(0.05f);
    EXPECT_EQ(agreement->GetResult(), UI::kResultOk);
    EXPECT_FALSE(login->IsVisible());
    // The form is a child of the sign-in screen and is found there even though that screen is
    // hidden.
    auto* registration = dynamic_cast<RegisterUI*>(login->GetChildren().FindByName("RegisterUI"));
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(registration->IsVisible());
    EXPECT_EQ(login->GetBackground()->GetTitle(), StringPreset::GetString(10002));
}

TEST_F(LoginUITest, TheResetAndMailButtonsOpenTheirFormsInPlaceOfTheSignIn)
{
    const struct {
        const char* button;
        const char* screen;
        int title;
    } cases[] = {{"ResetButton", "ResetPasswordUI", 10003}, {"ServiceButton", "MailUI", 10004}};
    // Opened once for both rounds: the second button can be pressed only because leaving the first
    // form brought the same screen back.
    LoginUI* login = OpenLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        login->GetWidget(c.button)->OnClick();
        UI* form = login->GetChildren().FindByName(c.screen);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(std::string(form->GetClassName()), c.screen);
        EXPECT_TRUE(form->IsVisible());
        EXPECT_FALSE(login->IsVisible());
        // The background is shared by the sign-in screen and its forms, and its title tells the
        // user which of them is showing.
        EXPECT_EQ(login->GetBackground()->GetTitle(), StringPreset::GetString(c.title));
        // Escape goes back to the sign-in screen, which takes its title back.
        EXPECT_TRUE(context->GetUIManager()->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
        Run(1.0f);
        EXPECT_FALSE(form->IsVisible());
        EXPECT_TRUE(login->IsVisible());
        EXPECT_EQ(login->GetBackground()->GetTitle(), StringPreset::GetString(10001));
    }
}

TEST_F(LoginUITest, ARightClickInAFieldShowsTheClipboardMenuForIt)
{
    // Made by hand, because the fixture's window started without a menu maker.
    ClipboardMenuUI* menu = ClipboardMenuUI::CreateForWindow();
    ASSERT_NE(menu, nullptr);
    LoginUI* login = OpenLogin();
    Edit* account = login->GetAccountEdit();
    Type(account, "0912");
    ASSERT_TRUE(account->IsFocused());
    const int x = account->Left + account->Width / 2;
    const int y = account->Top + account->Height / 2;
    // The button event carries no position, so the pointer has to be moved over the middle of the
    // field first.
    context->OnMouseMove(0, x, y);
    context->OnRightButtonUp();
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->GetTarget(), account);
    // There is text but no selection, so only pasting and selecting are offered.
    EXPECT_EQ(menu->GetShownSet(), ClipboardMenuUI::kPaste | ClipboardMenuUI::kSelect);
}

TEST_F(LoginUITest, EachWindowMakesItsClipboardMenuAsItStarts)
{
    // Has to be set before Init, which is when a window makes its menu. A window that is already
    // running does not get one afterwards.
    RTContext::SetClipboardMenuMaker([]() { ClipboardMenuUI::CreateForWindow(); });
    RefPtr<RTContext> second = RefPtr<RTContext>::Adopt(new RTContext);
    // The maker is given no window, so the menu goes to the current one. Without this it would not
    // end up in the second window's manager.
    second->MakeCurrent();
    ASSERT_TRUE(second->Init(kWidth, kHeight, nullptr));
    auto* menu = dynamic_cast<ClipboardMenuUI*>(second->GetUIManager()->FindByName("ClipboardMenuUI"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(menu->GetManager(), second->GetUIManager());
    second->Shutdown();
    second.Reset();
    // The second window is gone, so the fixture's own has to be current again for the rest of the
    // test and the tear-down.
    context->MakeCurrent();
    // The maker is shared by all windows of the process and would otherwise still be at work in
    // later tests.
    RTContext::SetClipboardMenuMaker(nullptr);
    EXPECT_EQ(context->GetUIManager()->FindByName("ClipboardMenuUI"), nullptr) << "made before the maker was set";
}

TEST_F(LoginUITest, AForcedSignOutShowsTheServersText)
{
    LoginUI* login = OpenLogin();
    // Here the server's own text is shown, unlike a refused login, where only the code decides
    // what the user reads.
    UIEvent event(kMsgForcedSignOut, 912, 0, nullptr);
    event.text = "signed in elsewhere";
    // Post only queues the event; the box appears when the next frame handles it.
    ASSERT_TRUE(context->Post(event));
    Frame();
    ASSERT_NE(VisibleBox(login), nullptr);
    EXPECT_EQ(VisibleBox(login)->GetRequest().tag, "Kick_out");
    EXPECT_NE(BoxText(login).find("signed in elsewhere"), std::string::npos);
}

TEST_F(LoginUITest, TheBackgroundTakesTitlesOnlyWhileShownAndOnlyWithOne)
{
    LoginUI* login = OpenLogin();
    BgUI* background = login->GetBackground();
    UIEvent title(kEventTitle, 0, 1, nullptr);
    title.text = "Register";
    EXPECT_TRUE(context->GetUIManager()->SendEvent(title));
    EXPECT_EQ(background->GetTitle(), "Register");
    // An event without a text is still taken by the background, but leaves the title as it was.
    UIEvent none(kEventTitle, 0, 0, nullptr);
    EXPECT_TRUE(context->GetUIManager()->SendEvent(none)) << "swallowed";
    EXPECT_EQ(background->GetTitle(), "Register");
    background->SetVisible(false);
    title.text = "Hidden";
    context->GetUIManager()->SendEvent(title);
    // While hidden, the background ignores the new title and keeps the last one it showed.
    EXPECT_EQ(background->GetTitle(), "Register");
}

} // namespace
