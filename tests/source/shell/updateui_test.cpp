// The update check against the local services: no update, optional and
// required updates with their boxes and release notes, the setup program's
// download with progress and its integrity check, failures (with another try
// for the check, and no sign-in after a failed required update).
#include "signinfixture.h"

#include "Vexo/crypto/sha256.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/label.h"
#include "source/shell/loginui.h"
#include "source/shell/updateui.h"

#include <filesystem>

namespace {

// These must equal the paths the update check really asks for. With a wrong one, scripted replies
// would go unused, and a check that nothing was requested would pass without meaning anything.
const char kManagementPath[] = "/VorlexApi/dataTrans.do";
const char kSetupPath[] = "/files/Morvanteska_Setup.exe";
const char kDigestPath[] = "/files/Morvanteska_Setup.exe.sha256";

class UpdateUITest : public SignInTest {
protected:
    // Neither number is the running program's own. The tests below show how they act: 2.0.10 with
    // 2.0.3 offers an optional update, and 2.0.10 as the second number makes it required, even
    // when the first is 2.0.3. The values go into the JSON unescaped, so they must hold no quotes.
    void SetVersions(const std::string& current, const std::string& update)
    {
        Management("state", "{\"versions\":{\"currentVersion\":\"" + current + "\",\"updateVersion\":\"" + update +
                                "\"}}");
    }

    // EXPECT is used because a fatal assertion returns without a value, which this function cannot
    // do. The pointer is borrowed: the screen is deleted after it closes, so do not use it once
    // the sign-in screen has taken over.
    UpdateUI* OpenUpdate()
    {
        auto* ui = new UpdateUI;
        EXPECT_TRUE(ui->Open(true));
        return ui;
    }

    // The text the box shows (its document, joined).
    static std::string BoxText(UI* ui)
    {
        CMessageBoxUI* box = VisibleBox(ui);
        // Without a visible box the text stays empty, so this can be polled while waiting for a
        // box to appear.
        HTMLViewer* viewer = box ? box->GetTextViewer() : nullptr;
        std::string text;
        if (viewer)
            for (const std::string& line : viewer->Document.Lines())
                text += line;
        return text;
    }

    static std::string Caption(UI* ui, const char* name)
    {
        auto* label = dynamic_cast<Label*>(Named(ui, name));
        // A missing name and a widget that is not a label both give this marker, which a failure
        // message can tell from an empty caption.
        return label ? label->Caption : "<none>";
    }

    std::string SetupPath() const { return userFolder / UpdateUI::kSetupFile; }
};

TEST_F(UpdateUITest, WithoutANewerVersionTheSignInScreenOpensATenthOfASecondAfterTheAnswer)
{
    UpdateUI* ui = OpenUpdate();
    EXPECT_TRUE(ui->IsVisible());
    // The first frame puts the screen's picture up without the request's
    // work beside it; the next one sends the check.
    Frame();
    EXPECT_FALSE(ui->IsCheckSent());
    EXPECT_TRUE(ManagementCalls().empty());
    Frame();
    EXPECT_TRUE(ui->IsCheckSent());
    // The 0.0f goes with the exact check that follows: had the pumping taken time off the
    // countdown, it would no longer read 0.1.
    ASSERT_TRUE(PumpUntil([&] { return ui->GetCountdown() > 0.0f; }, 0.0f));
    EXPECT_FLOAT_EQ(ui->GetCountdown(), 0.1f);
    // Half the delay has passed here, so sign-in must not be open yet. The further 0.1 below
    // brings the total to 0.15, past the 0.1 mark.
    Run(0.05f);
    EXPECT_EQ(Find<LoginUI>("LoginUI"), nullptr);
    Run(0.1f);
    auto* login = Find<LoginUI>("LoginUI");
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->IsVisible());
    EXPECT_EQ(ManagementCalls(), (std::vector<std::string>{"ZRT_O_10"}));
    EXPECT_EQ(Find<UpdateUI>("UpdateUI"), nullptr) << "closed and deleted";
}

TEST_F(UpdateUITest, AnOptionalUpdateIsOfferedWithItsNotesAndOkDownloadsVerifiesAndHandsItToTheDesktop)
{
    SetVersions("2.0.10", "2.0.3");
    UpdateUI* ui = OpenUpdate();
    // The wait is for the small font that introduces the notes, not just for a box, because the
    // notes can arrive after the box is already up.
    ASSERT_TRUE(PumpUntil([&] { return BoxText(ui).find("<font size=-4>") != std::string::npos; }));
    CMessageBoxUI* box = VisibleBox(ui);
    EXPECT_EQ(box->GetRequest().tag, "download");
    EXPECT_EQ(box->GetRequest().mode, MessageBoxRequest::kOkCancel);
    const std::string text = BoxText(ui);
    EXPECT_NE(text.find(StringPreset::GetString(9100)), std::string::npos) << text;
    // The notes are the server's plain text: shown as it stands, line by line.
    EXPECT_NE(text.find("<br><br><p align=left><font size=-4>Morvanteska 2.0.10<br>"), std::string::npos) << text;
    // The notes contain a bold tag as plain text. It has to arrive escaped, and the next check
    // makes sure no live tag stands beside it.
    EXPECT_NE(text.find("&lt;b&gt;and&lt;/b&gt;"), std::string::npos) << text;
    EXPECT_EQ(text.find("<b>and"), std::string::npos);

    Answer(ui, "OkButton");
    EXPECT_TRUE(ui->IsDownloading());
    EXPECT_TRUE(Named(ui, "BoardPanel")->Visible);
    EXPECT_TRUE(Named(ui, "BaseBarPanel")->Visible);
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    // Verified, kept, the folder handed to the desktop and the program ends.
    EXPECT_EQ(opened, (std::vector<std::string>{DownloadManager::Instance()->BaseFolder()}));
    EXPECT_EQ(quits, 1);
    std::string reply;
    // The service reports the digest of the file it serves. Finding the digest of the file on disk
    // in that reply proves the download whole.
    ASSERT_EQ(services->Control("GET", "refdata/setup", "", reply), 200);
    EXPECT_NE(reply.find(Sha256Hex(TempFolder::Read(SetupPath()))), std::string::npos);
    // The bar is drawn by width, so a finished download is one where it is as wide as the panel it
    // runs in.
    EXPECT_EQ(Named(ui, "ProgressBarPanel")->Width, Named(ui, "BaseBarPanel")->Width);
    EXPECT_EQ(Caption(ui, "DownloadRateLabel"), "100%");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the caption begins with the layout's Hint, with the size following it.
    EXPECT_EQ(Caption(ui, "DownloadNumLabel").rfind(Named(ui, "DownloadNumLabel")->Hint, 0), 0u);
    EXPECT_NE(Caption(ui, "DownloadNumLabel").find("3.01MB"), std::string::npos) << Caption(ui, "DownloadNumLabel");
    EXPECT_EQ(services->Requests(kSetupPath).size(), 1u);
    EXPECT_EQ(services->Requests(kDigestPath).size(), 1u);
}

TEST_F(UpdateUITest, WhenTheDesktopCannotOpenTheFolderABoxSaysWhereTheSetupProgramIs)
{
    SetVersions("2.0.10", "2.0.3");
    // Set before the download ends, since the folder is handed over as soon as the file is
    // verified.
    shellOpenWorks = false;
    UpdateUI* ui = OpenUpdate();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) != nullptr; }));
    Answer(ui, "OkButton");
    // There may be no box for a while between two of them, so it is checked before its request is
    // read. The tag then tells the new box from the one just answered.
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) && VisibleBox(ui)->GetRequest().tag == "saved"; }));
    EXPECT_EQ(quits, 0);
    EXPECT_NE(BoxText(ui).find(SetupPath()), std::string::npos);
    Answer(ui, "OkButton");
    EXPECT_NE(Find<LoginUI>("LoginUI"), nullptr) << "an optional update leads on to sign-in";
}

TEST_F(UpdateUITest, CancellingAnOptionalUpdateOpensTheSignInScreen)
{
    SetVersions("2.0.10", "2.0.3");
    UpdateUI* ui = OpenUpdate();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) != nullptr; }));
    Answer(ui, "CancelButton");
    EXPECT_NE(Find<LoginUI>("LoginUI"), nullptr);
    EXPECT_TRUE(services->Requests(kSetupPath).empty());
}

TEST_F(UpdateUITest, ARequiredUpdateHasOnlyOkAndEscapeStartsTheDownload)
{
    SetVersions("2.0.10", "2.0.10");  // flags 3
    UpdateUI* ui = OpenUpdate();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) != nullptr; }));
    CMessageBoxUI* box = VisibleBox(ui);
    EXPECT_EQ(box->GetRequest().mode, MessageBoxRequest::kOk);
    EXPECT_NE(BoxText(ui).find(StringPreset::GetString(1030)), std::string::npos);
    EXPECT_TRUE(box->GetPanel("OkButton")->Visible);
    EXPECT_FALSE(box->GetPanel("CancelButton")->Visible);
    EXPECT_TRUE(ui->IsMandatory());
    // With Cancel hidden, going back cannot turn the update down: it counts as OK and starts the
    // download.
    EXPECT_TRUE(context->GetUIManager()->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
    Run(0.4f);
    EXPECT_TRUE(ui->IsDownloading());
    ASSERT_TRUE(PumpUntil([&] { return quits == 1; }));
}

TEST_F(UpdateUITest, AFailedOptionalDownloadSaysSoAndSignsIn)
{
    SetVersions("2.0.10", "2.0.3");
    // This reply stands for the path as a whole, whereas the list used in the next test is used up
    // entry by entry.
    ASSERT_TRUE(services->ScriptReply(kSetupPath, R"({"status": 404, "body": "gone"})"));
    UpdateUI* ui = OpenUpdate();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) != nullptr; }));
    Answer(ui, "OkButton");
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) && VisibleBox(ui)->GetRequest().tag == "fail"; }));
    EXPECT_NE(BoxText(ui).find(StringPreset::GetString(9101)), std::string::npos);
    EXPECT_FALSE(Named(ui, "BoardPanel")->Visible);
    // Release notes that land only now (a slow reply) leave the failure's box
    // as it reads instead of asking the answered question again.
    ASSERT_TRUE(context->Post(UIEvent(GameCenter::kMsgVersionNotes, 0, 0, nullptr)));
    Frame();
    EXPECT_NE(BoxText(ui).find(StringPreset::GetString(9101)), std::string::npos) << BoxText(ui);
    Answer(ui, "OkButton");
    EXPECT_NE(Find<LoginUI>("LoginUI"), nullptr);
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateUITest, AFailedRequiredUpdateNeverLeadsToSignInButIsTriedAgain)
{
    // The first number is not newer here, yet the update is still required: the second number
    // alone decides that.
    SetVersions("2.0.3", "2.0.10");  // flags 2
    // One 503 and then the service's normal answer, so the first download fails and the second
    // succeeds.
    ASSERT_TRUE(services->ScriptReplies(kSetupPath, R"([{"status": 503, "times": 1}])"));
    UpdateUI* ui = OpenUpdate();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) != nullptr; }));
    Answer(ui, "OkButton");
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) && VisibleBox(ui)->GetRequest().tag == "fail"; }));
    // Even when asked for directly, sign-in is refused while a required update is outstanding.
    EXPECT_FALSE(ui->GoToLogin());
    Answer(ui, "OkButton");
    EXPECT_EQ(Find<LoginUI>("LoginUI"), nullptr);
    // The second try finds the file.
    ASSERT_TRUE(PumpUntil([&] { return quits == 1; }));
    EXPECT_EQ(services->Requests(kSetupPath).size(), 2u);
}

TEST_F(UpdateUITest, ASetupProgramThatFailsItsDigestIsDeletedAndNeverHandedOn)
{
    SetVersions("2.0.10", "2.0.3");
    // Written as sha256sum writes it, but not the digest of the served file, so it is the
    // comparison that fails. In the raw string the backslash and n reach the service as a JSON
    // escape, not as a line break.
    ASSERT_TRUE(services->ScriptReply(
        kDigestPath, R"({"body": "0000000000000000000000000000000000000000000000000000000000000000  x\n"})"));
    UpdateUI* ui = OpenUpdate();
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) != nullptr; }));
    Answer(ui, "OkButton");
    ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) && VisibleBox(ui)->GetRequest().tag == "fail"; }));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(quits, 0);
    // The program and its digest file both have to go, so that no rejected download is left in the
    // user's folder.
    EXPECT_FALSE(std::filesystem::exists(SetupPath()));
    EXPECT_FALSE(std::filesystem::exists(SetupPath() + UpdateUI::kDigestSuffix));
}

TEST_F(UpdateUITest, AFailedCheckOffersAnotherTryEvenForCodesTheStandardBoxKeepsQuiet)
{
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"connection dropped (9038, silent)", R"({"action": "close"})"},
        {"a status the box shows", R"({"status": 404, "body": "no"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request log is emptied for each case because the count of two below covers this case
        // alone: the failed check and its repeat.
        ASSERT_TRUE(services->Clear());
        Management("reset", "{}");
        ASSERT_TRUE(services->ScriptReplies(kManagementPath, std::string("[") + c.script + "]"));
        UpdateUI* ui = OpenUpdate();
        ASSERT_TRUE(PumpUntil([&] { return VisibleBox(ui) != nullptr; }));
        EXPECT_EQ(VisibleBox(ui)->GetRequest().tag, "retry");
        // Only the first ten characters are compared, so the rest of the message may differ
        // between the two cases.
        EXPECT_NE(BoxText(ui).find(StringPreset::GetString(9103, 0).substr(0, 10)), std::string::npos);
        EXPECT_EQ(Find<LoginUI>("LoginUI"), nullptr);
        Answer(ui, "OkButton");
        // The second check gets through and the sign-in screen follows.
        ASSERT_TRUE(PumpUntil([&] { return Find<LoginUI>("LoginUI") != nullptr; }));
        EXPECT_EQ(services->Requests(kManagementPath).size(), 2u);
        // Closed so that the next case's search for a sign-in screen starts with none open.
        Find<LoginUI>("LoginUI")->Close();
        Run(0.1f);
    }
}

TEST_F(UpdateUITest, OfflineGoesStraightToSignIn)
{
    // The state has to be in place before the screen opens, because Open itself goes on to
    // sign-in: no frame runs before the lookup.
    internet.online = false;
    UpdateUI::SetInternetState(&internet);
    auto* ui = new UpdateUI;
    ui->Open(true);
    EXPECT_NE(Find<LoginUI>("LoginUI"), nullptr);
    Run(0.2f);
    EXPECT_TRUE(ManagementCalls().empty());
    // The pointer is shared by the whole class and refers to a member of this fixture, so it must
    // not outlive the test.
    UpdateUI::SetInternetState(nullptr);
}

TEST(UpdateUIVerify, TheSetupProgramMustBeAWindowsProgramMatchingItsDigest)
{
    TempFolder folder;
    // MZ is the signature that Windows programs begin with. The filler brings the file to 5002
    // bytes.
    const std::string program = "MZ" + std::string(5000, '\x7f');
    const std::string good = folder.Write("good.exe", program);
    // The same length and filler with the two signature bytes swapped. Its row below supplies this
    // file's own digest, so only the signature can be the reason for refusing it.
    const std::string notExe = folder.Write("text.exe", "ZM" + program.substr(2));
    const std::string digest = Sha256Hex(program);
    std::string upper = digest;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A SHA-256 digest is 64 hex digits, so the row with 63 has a correct start but is too short.
    // Letter case is ignored, and so is the file name after the digest.
    const struct {
        const char* name;
        std::string path;
        std::string digestText;
        bool ok;
    } cases[] = {
        {"as sha256sum writes it", good, digest + "  Morvanteska_Setup.exe\n", true},
        {"the bare digest in capitals", good, upper, true},
        {"another digest", good, Sha256Hex("other") + "  x\n", false},
        {"a digest cut short", good, digest.substr(0, 63), false},
        {"no digest", good, "", false},
        {"not a Windows program", notExe, Sha256Hex(TempFolder::Read(notExe)), false},
        {"no file", folder / "missing.exe", digest, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateUI::VerifySetup(c.path, c.digestText), c.ok) << c.name;
}

} // namespace
