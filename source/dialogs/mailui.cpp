/*
 * Collects a mail from three fields and hands it to GameCenter. Showing the form fills in the
 * default receiver and subject and empties the content; OK checks the fields and sends. The
 * outcome arrives later as an event and is shown in a message box, and closing the box tagged
 * kSucceedTag leaves the page. Apart from that, OnSize records the content box's full width and
 * FitContentBox subtracts the scroll bar from it on each update.
 */
#include "source/dialogs/mailui.h"

#include "Vexo/base/textutil.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/memo.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "Vexo/widgets/richedit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/frame/appconfig.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/market/formattext.h"
#include "source/market/gamecenter.h"

#include <algorithm>

namespace {


} // namespace

MailUI::MailUI() : CustomUI("MailUI") {}

MailUI::~MailUI() = default;

std::unique_ptr<UI> MailUI::CreateInstance() const { return std::make_unique<MailUI>(); }

std::string MailUI::CutToBytes(const std::string& text, size_t maxBytes)
{
    size_t end = 0;
    // Adds whole characters while they fit: two three-byte characters with maxBytes 4 keep only
    // the first, as the second would end at 6.
    while (end < text.size()) {
        const int length = TextUtil::CharLength(text, static_cast<int>(end));
        if (length <= 0 || end + static_cast<size_t>(length) > maxBytes)
            break;
        end += static_cast<size_t>(length);
    }
    return text.substr(0, end);
}

void MailUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    receiverEdit_ = Bind<Edit>("ReceiverEdit");
    subjectEdit_ = Bind<Edit>("SubjectEdit");
    contentEdit_ = Bind<RichEdit>("ContentEdit");
    okButton_ = Bind("OkButton");
    cancelButton_ = Bind("CancelButton");
    BindClick(okButton_, this, &MailUI::OnOkButton);
    BindClick(cancelButton_, this, &MailUI::OnCancelButton);
    // The bar always shows, so the text's width never changes under it.
    if (contentEdit_)
        contentEdit_->ScrollType = Memo::SCROLL_VERTICAL;
}

void MailUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // Read after the base class has sized the controls and before FitContentBox narrows the edit,
    // so the stored width still includes the bar's share.
    contentWidth_ = contentEdit_ ? contentEdit_->Width : 0;
    FitContentBox();
}

void MailUI::Update(float dt)
{
    CustomUI::Update(dt);
    // The bar takes its width as the edit updates.
    FitContentBox();
}

void MailUI::FitContentBox()
{
    if (!contentEdit_ || contentWidth_ <= 0)
        return;
    const MemoVScrollBar* bar = contentEdit_->GetVScrollBar();
    const int barWidth = bar ? bar->Width : 0;
    // Starts from the stored width, not the edit's present one, so repeated calls do not shrink it
    // further: 300 with a bar of 20 gives 280 each time.
    contentEdit_->Width = std::max(1, contentWidth_ - barWidth);
}

std::string MailUI::GetDefaultSubject() const
{
    if (!subjectEdit_)
        return std::string();
    std::string title = StringPreset::GetString(StringId::kAppTitle);
    if (title.empty())
        title = AppConfig::GetAppTitle();
    // The Hint is layout text: it goes through the checked formatter, never printf.
    return CutToBytes(FormatText(subjectEdit_->Hint, title), kMaxSubjectBytes);
}

std::string MailUI::GetContent() const
{
    std::string content;
    if (!contentEdit_)
        return content;
    for (const std::string& line : contentEdit_->Lines.Lines()) {
        // Only the first feed of an entry is rewritten: the entries "ab\n" and "cd" become "ab",
        // CR LF, "cd", while "ab" and "cd" without a feed become "abcd".
        const size_t feed = line.find('\n');
        if (feed == std::string::npos) {
            content += line;
            continue;
        }
        content.append(line, 0, feed);
        content += "\r\n";
        content.append(line, feed + 1, std::string::npos);
    }
    return content;
}

void MailUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Each showing starts a fresh form, so text typed before the page was hidden is dropped.
    if (receiverEdit_)
        receiverEdit_->SetText(GameCenter::GetMemberInfo().email);
    if (subjectEdit_)
        subjectEdit_->SetText(GetDefaultSubject());
    if (contentEdit_)
        contentEdit_->Clear();
    BgUI::SendTitle(*this, StringPreset::GetString(StringId::kMailTitle));
}

void MailUI::OnOkButton(Control*)
{
    if (!receiverEdit_ || !subjectEdit_ || !contentEdit_)
        return;
    const std::string receiver = receiverEdit_->GetText();
    // An emptied receiver is refused only if the member has no address on record either. Otherwise
    // the empty string is passed on to SendFeedbackMail as it is.
    if (receiver.empty() && GameCenter::GetMemberInfo().email.empty()) {
        ShowStringBox(*this, StringId::kNoReceiver, "err");
        return;
    }
    // An emptied subject takes the default the form showed, not the raw format.
    std::string subject = subjectEdit_->GetText();
    if (subject.empty())
        subject = GetDefaultSubject();
    if (contentEdit_->IsEmpty()) {
        ShowStringBox(*this, StringId::kNoMailContent, "err");
        return;
    }
    // The page stays open after sending; it closes once the outcome's box has been answered.
    if (GameCenter* center = GameCenter::Get())
        center->SendFeedbackMail(kMailTypeFeedback, GetContent(), receiver, subject);
}

void MailUI::OnCancelButton(Control*) { GoBack(); }

void MailUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden form leaves the event unhandled, so another page can still take it.
    if (!IsVisible())
        return;
    // Back and the mail's outcome are consumed here and do not reach the base class; other ids go
    // there unchanged.
    if (event.id != RTContext::kEventBack && event.id != GameCenter::kMsgFeedbackMail) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
    if (event.id == RTContext::kEventBack)
        GoBack();
    else
        ShowOutcome(*this, event.value, StringId::kMailSent, kSucceedTag);  // a failure is shown, not swallowed
}

void MailUI::OnMessageBoxResult(const MessageBoxRequest& request, int result)
{
    CustomUI::OnMessageBoxResult(request, result);
    // The tag alone decides: whatever button closed the success box, the form is left. The error
    // boxes carry "err" and keep it open.
    if (request.tag == kSucceedTag)
        GoBack();
}
