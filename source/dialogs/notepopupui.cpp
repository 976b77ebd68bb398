#include "source/dialogs/notepopupui.h"

#include "Vexo/files/stringlist.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/frame/pagejumps.h"
#include "source/frame/ui_slidectrl.h"
#include "source/frame/userprofile.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <string>

NotePopupUI::NotePopupUI() : CustomUI("NotePopupUI") {}

NotePopupUI::~NotePopupUI() = default;

std::unique_ptr<UI> NotePopupUI::CreateInstance() const { return std::make_unique<NotePopupUI>(); }

void NotePopupUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    title_ = Bind<Label>("TitleLabel");
    ok_ = Bind("OkButton");
    cancel_ = Bind("CancelButton");
    BindClick(ok_, this, &NotePopupUI::OnOkButton);
    BindClick(cancel_, this, &NotePopupUI::OnCancelButton);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    SetStyle(kStyleTopmost, true);
}

void NotePopupUI::SetText(const std::string& text)
{
    if (!title_)
        return;
    title_->Caption = text;
    title_->CaptionAutoScale = false;
    // Broken again at the label's current width, also for the same caption.
    title_->Relayout();
    title_->Update();
    const StringList& lines = title_->GetLines();
    if (lines.Count() <= kMaxLines)
        return;
    std::string cut;
    for (int i = 0; i < kMaxLines; ++i)
        cut += lines[static_cast<size_t>(i)];
    title_->Caption = cut;
    title_->Update();
}

void NotePopupUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // It comes to rest in the window's bottom right corner, rising from
    // below its bottom edge: at the top right it lay over the top bar's
    // buttons (法人 to 登出) and the index strip, and took the clicks meant
    // for them. At the bottom the pages keep their charts and tables, and
    // their buttons stand higher up.
    SetAlign(kAlignEnd, kAlignEnd);
    const Point rest = GetPosition();
    Slide(0, 3, 1.0f, false);
    UI_SlideCtrl* slide = GetSlideCtrl();
    slide->SetPath(Point(rest.x, rest.y + GetClientSize().y), rest);
    slide->Update(0.0f);
}

void NotePopupUI::OnEvent(const UIEvent& event, bool* handled)
{
    PageJumps* main = event.id == SchoolStomp::kNotificationEvent ? PageJumps::Current() : nullptr;
    if (main && main->GetFrameScreen()->IsVisible()) {
        *handled = true;
        SchoolStomp* feed = SchoolStomp::Instance();
        if (!feed || !feed->FindSubscription(event.text))
            return;
        // Everything unread goes at once and the newest shows: notices that
        // queued up (while the frame was hidden, or faster than the user
        // closes them) do not come back one by one.
        bool any = false;
        std::string text;
        while (SchoolStomp::Notification* notification = SchoolStomp::TakeUnreadNotification(true)) {
            text = notification->content;
            any = true;
        }
        if (!any)
            return;
        SetText(text);
        const UserProfile* profile = UserProfile::Get();
        if (!profile || profile->ShowNotif)
            SetActive(true);
        return;
    }
    if (IsVisible() && !*handled)
        CustomUI::OnEvent(event, handled);
}

void NotePopupUI::OnSize(int width, int height)
{
    // The notice keeps the scale of the window's full-size screens in its
    // corner; fitted to the whole window it would cover most of it.
    const Point design = GetDesignSize();
    const float scale = ContextScale();
    const int w = std::max(1, static_cast<int>(static_cast<float>(design.x) * scale + 0.5f));
    const int h = std::max(1, static_cast<int>(static_cast<float>(design.y) * scale + 0.5f));
    CustomUI::OnSize(std::min(w, std::max(1, width)), std::min(h, std::max(1, height)));
    if (title_)
        SetText(title_->Caption);
}

void NotePopupUI::OnOkButton(Control*)
{
    SetVisible(false);
    if (PageJumps* main = PageJumps::Current())
        main->ShowPageByName("NoteListUI", true);
}

void NotePopupUI::OnCancelButton(Control*) { SetVisible(false); }
