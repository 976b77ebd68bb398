#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class Edit;
class RichEdit;

// The mail form to the service (ZRT_O_22): a receiver (the member's address
// on record by default), a subject (the layout's Hint of "SubjectEdit", a
// format with the application title) and a free text. Reached from the
// sign-in screen; SettingMailUI is the settings page's form.
class MailUI : public CustomUI {
public:
    // The longest default subject, in bytes.
    static constexpr size_t kMaxSubjectBytes = 62;
    // The type of a feedback mail.
    static constexpr int kMailTypeFeedback = 1;

    MailUI();
    ~MailUI() override;

    const char* GetClassName() const override { return "MailUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "mailui.xml"; }

    // The default subject: the Hint formatted with the application title,
    // cut to at most kMaxSubjectBytes on a character boundary.
    std::string GetDefaultSubject() const;
    // The content as sent: each line's first line feed written CR LF, the
    // lines joined with nothing between them.
    std::string GetContent() const;
    RichEdit* GetContentEdit() const { return contentEdit_; }

    // Sends the mail.
    void OnOkButton(Control* sender);
    void OnCancelButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnVisibleChanged(bool visible) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;
    void OnSize(int width, int height) override;
    void Update(float dt) override;

    // The UTF-8 text cut to at most maxBytes without splitting a character
    // (an invalid sequence ends the text).
    static std::string CutToBytes(const std::string& text, size_t maxBytes);

protected:
    static constexpr const char* kSucceedTag = "succeed";

private:
    // The content box keeps its scroll bar inside the box the layout drew:
    // the bar stands at the edit's right edge, so the edit gives it room.
    void FitContentBox();

    Control* background_ = nullptr;
    Edit* receiverEdit_ = nullptr;
    Edit* subjectEdit_ = nullptr;
    RichEdit* contentEdit_ = nullptr;
    Control* okButton_ = nullptr;
    Control* cancelButton_ = nullptr;
    // The content box's width as the layout fits it.
    int contentWidth_ = 0;
};
