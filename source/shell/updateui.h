#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class InternetState;

// The first screen: asks the management service whether a newer version
// exists. Without one it opens the sign-in screen a moment later; an
// optional update is offered (Ok downloads, Cancel signs in), a mandatory one
// only downloads. The setup program comes from the file server with its
// published SHA-256 digest beside it ("<name>.sha256"); it is kept only when
// it matches. Being a Windows setup program, it is not started here: the
// folder holding it is opened on the desktop and the program ends, or, when
// the desktop cannot open it, a box says where it was saved.
//
// A failed check offers another try instead of leaving the screen without a
// way on; a failed mandatory update never leads to the sign-in screen.
class UpdateUI : public CustomUI {
public:
    static constexpr const char* kSetupFile = "Morvanteska_Setup.exe";
    static constexpr const char* kDigestSuffix = ".sha256";
    // Messages handled.

    UpdateUI();
    ~UpdateUI() override;

    const char* GetClassName() const override { return "UpdateUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "updateui.xml"; }

    // Opens the sign-in screen and closes this one; false (this one stays)
    // when the sign-in screen does not open.
    bool GoToLogin();
    // Ends the download in flight.
    void CancelDownload(Control* sender);
    // Whether the file holds a Windows program whose SHA-256 is the one the
    // digest text names (64 hex digits first, as sha256sum writes it).
    static bool VerifySetup(const std::string& path, const std::string& digestText);

    bool IsCheckSent() const { return checkSent_; }
    float GetCountdown() const { return countdown_; }
    bool IsMandatory() const { return mandatory_; }
    bool IsDownloading() const { return downloading_; }

    // The connectivity the screen asks (the platform's when null).
    static void SetInternetState(InternetState* state);

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    void OnVersion(int code, intptr_t flags);
    void OnNotes();
    void StartDownload();
    void OnProgress(int64_t received, int64_t total);
    void OnDownloaded();
    void OnDownloadFailed();
    void ShowDownloadView(bool show);
    // Answers with the box, or null while this screen shows none.
    class CMessageBoxUI* VisibleBox() const;

    Control* background_ = nullptr;
    Control* board_ = nullptr;
    Control* progressBar_ = nullptr;
    Control* barBase_ = nullptr;
    Control* downloadMessage_ = nullptr;
    Control* downloadRate_ = nullptr;
    Control* downloadAmount_ = nullptr;
    bool checkSent_ = false;
    // Updates since the screen was shown: the check waits for the second,
    // which comes once the first frame's picture is on the screen.
    int updatesShown_ = 0;
    float countdown_ = 0.0f;
    bool mandatory_ = false;
    bool downloading_ = false;
    // Files of the batch stored so far (the setup program comes first).
    int filesStored_ = 0;
    // The question as shown, before any release notes were added.
    std::string question_;
};
