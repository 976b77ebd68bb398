/*
 * Asks whether a newer program version exists, then either opens sign-in or downloads the setup
 * file with its digest, verifies it and opens its folder. Update sends the request, the replies
 * and download messages arrive in OnEvent, and the user's answers arrive in OnMessageBoxResult,
 * where the box's tag selects the next step. OnVersion sets mandatory_ and question_, which the
 * later steps rely on: mandatory_ closes the way to sign-in, and question_ lets the notes be added
 * to a box already on show.
 */
#include "source/shell/updateui.h"

#include "Vexo/base/asciicase.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/crypto/sha256.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "platform/internetstate.h"
#include "platform/internetstateimp.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/controlstate.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/net/downloadmanager.h"
#include "source/shell/app.h"
#include "source/shell/loginui.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Null selects the real connection state; a replacement is not owned here and must outlive its
// use.
std::atomic<InternetState*> g_internet{nullptr};

InternetState& Internet()
{
    InternetState* state = g_internet.load();
    return state ? *state : static_cast<InternetState&>(InternetStateImp::Instance());
}

// A missing control or one that is not a Label is skipped, so callers can pass bound fields
// unchecked.
void SetCaption(Control* control, const std::string& text)
{
    if (auto* label = dynamic_cast<Label*>(control))
        label->Caption = text;
}

// Release notes are plain text from a server: shown as they stand, one
// line each.
std::string NotesMarkup(const std::string& notes)
{
    std::string joined;
    std::string line;
    auto flush = [&]() {
        // The line is escaped before the break is added, so markup in the notes shows as text
        // while the break still works. For example, "a\r\n\r\nb" becomes "a<br><br>b<br>".
        joined += CMessageBoxUI::EscapeMarkup(line) + "<br>";
        line.clear();
    };
    for (char c : notes) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            flush();
            continue;
        }
        line += c;
    }
    // Only a last line without a newline is left over here; text ending in a newline gets no extra
    // break.
    if (!line.empty())
        flush();
    return joined;
}

// An empty file counts as read, with empty bytes; when the file cannot be opened, bytes keeps its
// old content.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

UpdateUI::UpdateUI() : CustomUI("UpdateUI") {}

UpdateUI::~UpdateUI() = default;

std::unique_ptr<UI> UpdateUI::CreateInstance() const { return std::make_unique<UpdateUI>(); }

void UpdateUI::SetInternetState(InternetState* state) { g_internet.store(state); }

void UpdateUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    YRProject& project = GetProject();
    background_ = Bind("BgPanel");
    board_ = Bind("BoardPanel");
    progressBar_ = Bind("ProgressBarPanel");
    barBase_ = Bind("BaseBarPanel");
    downloadMessage_ = Bind("DownloadMsgLabel");
    downloadRate_ = Bind("DownloadRateLabel");
    downloadAmount_ = Bind("DownloadNumLabel");
    if (context)
        context->Anchor = project.FindObject("BasePanel");
}

void UpdateUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (background_) {
        CoverDisplay(background_);
        background_->Left = 0;
        background_->Top = 0;
    }
    // The filled width is a share of the base bar's width, so after a resize it starts from zero
    // until the next progress message sets it.
    if (progressBar_)
        progressBar_->Width = 0;
}

void UpdateUI::ShowDownloadView(bool show)
{
    SetShown(board_, show);
    SetShown(barBase_, show);
    SetShown(downloadMessage_, show);
    if (progressBar_)
        progressBar_->Width = 0;
}

void UpdateUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    ShowDownloadView(false);
    SetCaption(downloadRate_, std::string());
    SetCaption(downloadAmount_, std::string());
    // Clearing these makes a new showing send its own check, again on its second update.
    checkSent_ = false;
    updatesShown_ = 0;
    countdown_ = 0.0f;
    if (!Internet().IsConnected())
        GoToLogin();
}

void UpdateUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (IsClosing())
        return;
    // The check goes out with the frame after the screen's first one: the
    // request's worker loads the HTTP library and looks the host up, work
    // that would otherwise compete with that frame and hold its picture
    // back. The answer is awaited on a picture already shown.
    if (updatesShown_ < 2)
        ++updatesShown_;
    // A retry clears only checkSent_; updatesShown_ is still 2 then, so the next update sends the
    // request without another wait.
    if (!checkSent_ && updatesShown_ >= 2) {
        checkSent_ = true;
        if (GameCenter* center = GameCenter::Get())
            center->CheckVersion();
    }
    // Zero means no countdown is running. The remaining time is passed to LoopWake so that a turn
    // comes when it is due, and the field is zeroed before GoToLogin so that the step is taken
    // once.
    if (countdown_ > 0.0f) {
        countdown_ -= dt;
        if (countdown_ > 0.0f)
            LoopWake::DueInSeconds(countdown_);
        if (countdown_ <= 0.0f) {
            countdown_ = 0.0f;
            GoToLogin();
        }
    }
}

bool UpdateUI::GoToLogin()
{
    // The update is required: signing in with this version is not offered.
    if (mandatory_)
        return false;
    auto* login = new LoginUI;
    // This screen closes only after sign-in has opened; on failure it stays, so the window is not
    // left empty.
    if (!login->Open(true))
        return false;
    Close();
    return true;
}

// The view is left alone here: the cancelled batch reports failure, and OnDownloadFailed then
// hides the bar and shows the box.
void UpdateUI::CancelDownload(Control*) { DownloadManager::Cancel(); }

void UpdateUI::OnEvent(const UIEvent& event, bool* handled)
{
    switch (event.id) {
    case GameCenter::kMsgCheckVersion:
        OnVersion(event.value, event.data);
        break;
    case GameCenter::kMsgVersionNotes:
        // When the notes could not be fetched, the question simply stays without them.
        if (event.value == 0)
            OnNotes();
        break;
    case DownloadManager::kMsgFileStored:
        // Once this is above zero, OnProgress ignores further messages.
        ++filesStored_;
        break;
    case DownloadManager::kMsgBatchStored:
        OnDownloaded();
        break;
    case DownloadManager::kMsgBatchFailed:
        OnDownloadFailed();
        break;
    case DownloadManager::kMsgProgress:
        OnProgress(static_cast<int64_t>(event.value), static_cast<int64_t>(event.data));
        break;
    default:
        // The base class decides about handled for other messages, hence the return before it is
        // set below.
        CustomUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
}

void UpdateUI::OnVersion(int code, intptr_t flags)
{
    if (code != 0) {
        // Whatever the failure (those the standard box keeps quiet about
        // included), the user gets its text and another try.
        std::string text = CustomUI::IsSilentErrorCode(code) ? std::string() : StringPreset::GetString(code);
        std::string retry = StringPreset::GetString(StringId::kVersionCheckFailed, code);
        text = text.empty() ? retry : text + "<br>" + retry;
        ShowMessageBox(text, "retry", MessageBoxRequest::kOk, 0, true);
        return;
    }
    // Flags of 0 mean no update, 1 an optional one, and 2 or more a required one. With no update,
    // sign-in follows from Update after a tenth of a second, not from inside this handler.
    if (flags == 0) {
        countdown_ = 0.1f;
        return;
    }
    mandatory_ = flags >= 2;
    question_ = StringPreset::GetString(mandatory_ ? StringId::kMandatoryUpdate : StringId::kUpdateQuestion);
    ShowMessageBox(question_, "download", mandatory_ ? MessageBoxRequest::kOk : MessageBoxRequest::kOkCancel, 0,
                   true);
}

CMessageBoxUI* UpdateUI::VisibleBox() const
{
    auto* box = dynamic_cast<CMessageBoxUI*>(GetMessageBoxUI());
    return box && box->IsVisible() ? box : nullptr;
}

void UpdateUI::OnNotes()
{
    // Notes that come once the question is answered (a slow reply beside a
    // download that already failed or was saved) leave the box shown alone.
    CMessageBoxUI* box = VisibleBox();
    if (!box || question_.empty() || box->GetRequest().tag != "download")
        return;
    GameCenter* center = GameCenter::Get();
    std::string notes = center ? center->GetVersionNotes() : std::string();
    // SetText replaces the whole text, so the question is put in again ahead of the notes.
    box->SetText(question_ + "<br><br><p align=left><font size=-4>" + NotesMarkup(notes) + "</font></p>");
}

void UpdateUI::OnMessageBoxResult(const MessageBoxRequest& request, int result)
{
    CustomUI::OnMessageBoxResult(request, result);
    if (request.tag == "download") {
        // A required update starts whatever the result, even if the box was dismissed without OK.
        if (result == kResultOk || mandatory_)
            StartDownload();
        else
            GoToLogin();
        return;
    }
    if (request.tag == "fail") {
        // A required update is tried again; an optional one is skipped.
        if (mandatory_)
            StartDownload();
        else
            GoToLogin();
        return;
    }
    if (request.tag == "retry") {
        checkSent_ = false;
        return;
    }
    // After a required update was saved, this screen stays, since sign-in is not offered.
    if (request.tag == "saved" && !mandatory_)
        GoToLogin();
}

void UpdateUI::StartDownload()
{
    ShowDownloadView(true);
    downloading_ = true;
    // Without this reset a second attempt would show no progress, because the count from the first
    // could still be above zero.
    filesStored_ = 0;
    DownloadManager* downloads = DownloadManager::Instance();
    // The setup file must be added first: OnProgress takes the first stored file as the end of the
    // part it shows.
    downloads->Add(kSetupFile, 0);
    downloads->Add(std::string(kSetupFile) + kDigestSuffix, 0);
    downloads->Start();
}

void UpdateUI::OnProgress(int64_t received, int64_t total)
{
    // The bar follows the setup program, not the small digest after it.
    if (total <= 0 || received < 0 || filesStored_ > 0)
        return;
    // With a base bar 400 wide, 3145728 of 12582912 bytes give a part of 0.25, a width of 100, 25
    // percent and an amount of 3 MB. Skipping totals of zero or less above also avoids a division
    // by zero.
    double part = static_cast<double>(received) / static_cast<double>(total);
    if (part > 1.0)
        part = 1.0;
    if (progressBar_ && barBase_)
        progressBar_->Width = static_cast<int32_t>(barBase_->Width * part);
    // This label shows the percentage done, not a speed.
    SetCaption(downloadRate_, StringPreset::GetString(StringId::kFormatWholePercent, part * 100.0));
    if (downloadAmount_)
        SetCaption(downloadAmount_,
                   downloadAmount_->Hint + StringPreset::GetString(StringId::kFormatTwoDecimals, received / 1048576.0) +
                       "MB");
}

bool UpdateUI::VerifySetup(const std::string& path, const std::string& digestText)
{
    std::string digest;
    // Reading stops at the first character that is not a hex digit, so a file name after the
    // digest is ignored. Letters are lowered because the comparison at the end is exact.
    for (char c : digestText) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            break;
        digest += AsciiLower(c);
    }
    // A SHA-256 digest is 32 bytes, thus 64 hex digits; empty or cut-off text is refused before
    // the setup file is read.
    if (digest.size() != 64)
        return false;
    std::string bytes;
    // Windows programs begin with the bytes MZ; the size is tested first so that both can be
    // indexed.
    if (!ReadWholeFile(path, bytes) || bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    return Sha256Hex(bytes) == digest;
}

void UpdateUI::OnDownloaded()
{
    downloading_ = false;
    std::string folder = DownloadManager::Instance()->BaseFolder();
    std::string path = folder + kSetupFile;
    std::string digest;
    // The result is not needed: an unreadable digest file leaves the text empty, and VerifySetup
    // refuses that.
    ReadWholeFile(path + kDigestSuffix, digest);
    if (!VerifySetup(path, digest)) {
        // Ending the batch deletes both files; its failure message (12)
        // brings the same box as a failed download.
        DownloadManager::Cancel();
        return;
    }
    if (progressBar_ && barBase_)
        progressBar_->Width = barBase_->Width;
    // A Windows setup program cannot run here: the desktop opens the folder
    // that holds it and the program ends, as it would for the installer.
    if (!folder.empty() && App::ShellOpen(folder)) {
        App::Quit();
        return;
    }
    // Reached when the folder is unknown or the desktop could not open it, so the user is told the
    // path, escaped because the box reads markup.
    ShowMessageBox(StringPreset::GetString(StringId::kUpdateSaved, CMessageBoxUI::EscapeMarkup(path)), "saved",
                   MessageBoxRequest::kOk, 0, true);
}

// Both a broken download and a cancelled batch end here. OK in the box then starts a required
// update again, or goes to sign-in for an optional one.
void UpdateUI::OnDownloadFailed()
{
    downloading_ = false;
    ShowDownloadView(false);
    ShowMessageBox(StringPreset::GetString(StringId::kDownloadFailed), "fail", MessageBoxRequest::kOk, 0, true);
}
