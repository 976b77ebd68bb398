/*
 * Switches between three page screens by a row of tabs and keeps the chosen one over the content
 * panel. OnCreate pairs each tab button with a page object in entries_; SelectPage moves the shown
 * mark there, has GetPage load the layout on first use, then places, shows and raises the page.
 * The pages are screens of their own, so hiding, resizing, raising and unloading the frame must
 * each be passed on to them. Release notes take two steps: a click requests them, and a later
 * event brings them to a message box.
 */
#include "source/dialogs/settingpageframeui.h"

#include "Vexo/files/stringlist.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/dialogs/helpui.h"
#include "source/dialogs/settingmailui.h"
#include "source/dialogs/settingui.h"
#include "source/frame/appconfig.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/stringids.h"
#include "source/frame/webviewdialogimp.h"
#include "source/market/gamecenter.h"

#include <cstdio>

namespace {


void SetCaption(Control* control, const std::string& text)
{
    // The members are plain Control pointers, so the cast finds the label. It gives null for a
    // null pointer or another kind of control, and then nothing happens.
    if (auto* label = dynamic_cast<Label*>(control))
        label->Caption = text;
}

void SetDown(Control* control, bool down)
{
    if (auto* button = dynamic_cast<Button*>(control))
        button->Down = down;
}

} // namespace

SettingPageframeUI::SettingPageframeUI() : CustomUI("SettingPageframeUI") {}

SettingPageframeUI::~SettingPageframeUI() = default;

std::unique_ptr<UI> SettingPageframeUI::CreateInstance() const { return std::make_unique<SettingPageframeUI>(); }

void SettingPageframeUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    contentPanel_ = Bind("BgBasePanel");
    versionLabel_ = Bind("VersionLabel");
    accountLabel_ = Bind("AccountLabel");
    socialButton_ = Bind("SocialButton");
    BindClick(versionLabel_, this, &SettingPageframeUI::OnVersionLabel);
    BindClick(socialButton_, this, &SettingPageframeUI::OnSocialButton);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");

    // The tabs by their numbers in the layout, with the page each shows.
    const struct {
        int tab;
        CustomUI* page;
    } pages[] = {{0, new SettingUI}, {2, new HelpUI}, {3, new SettingMailUI}};
    for (const auto& row : pages) {
        char name[32];
        // The numbers are part of the control names and have a gap: 0, 2 and 3 give FuncButton0,
        // FuncButton2 and FuncButton3.
        std::snprintf(name, sizeof name, "FuncButton%d", row.tab);
        Control* button = Bind(name);
        if (button)
            button->handlers.onMouseUp = [this](Control* sender, int, int, int) { SelectPage(sender); };
        // An entry is made even when its button is missing, so that OnUnload still finds the page.
        entries_.push_back(PageEntry{button, row.page, false});
    }
}

void SettingPageframeUI::OnUnload()
{
    UIManager* manager = GetManager();
    for (PageEntry& entry : entries_) {
        CustomUI* page = entry.page;
        // Taken out of the entry first, so that anything that looks at the entries while the page
        // closes no longer finds it.
        entry.page = nullptr;
        // A page the manager already ended (it ends every screen as it goes) is not touched.
        if (!page || !manager || !manager->IsLive(page) || page->IsClosing())
            continue;
        // Only a loaded page goes through Close. One whose tab was never chosen has not been
        // opened and is deleted directly.
        if (page->IsLoaded())
            page->Close();
        else
            delete page;
    }
    entries_.clear();
    CustomUI::OnUnload();
}

CustomUI* SettingPageframeUI::GetPage(PageEntry& entry)
{
    // Opens the page once; later calls find it loaded. When opening fails the pointer is dropped
    // for good, so the callers must expect null.
    if (entry.page && !entry.page->IsLoaded() && !entry.page->IsClosing())
        if (!entry.page->Open(false))
            entry.page = nullptr;  // closed itself; its manager deletes it
    return entry.page;
}

CustomUI* SettingPageframeUI::GetShownPage() const
{
    for (const PageEntry& entry : entries_)
        if (entry.shown)
            return entry.page;
    return nullptr;
}

void SettingPageframeUI::SelectPage(Control* button)
{
    PageEntry* chosen = nullptr;
    // The loop goes on after the match, because the entries behind it still have to be released
    // and hidden.
    for (PageEntry& entry : entries_) {
        SetDown(entry.button, false);
        // The null test matters: without it a null button, which means no tab, would match an
        // entry whose button is missing.
        if (button && entry.button == button) {
            SetDown(entry.button, true);
            chosen = &entry;
            continue;
        }
        if (!entry.shown)
            continue;
        entry.shown = false;
        if (entry.page && entry.page->IsLoaded()) {
            entry.page->SetVisible(false);
            entry.page->HideAllChildren();
        }
    }
    if (!chosen || chosen->shown)
        return;
    // Marked before the page loads, and it stays marked if loading fails; GetShownPage then
    // answers null for this tab.
    chosen->shown = true;
    CustomUI* page = GetPage(*chosen);
    if (!page)
        return;
    // Placed before it is shown, so that the page does not appear at its former size or position.
    PlacePage(page);
    page->SetVisible(true);
    page->BringToFront(this);
}

void SettingPageframeUI::PlacePage(CustomUI* page)
{
    if (!contentPanel_)
        return;
    page->ResizeTo(contentPanel_->Width, contentPanel_->Height);
    page->MoveToAndRemember(contentPanel_->Left, contentPanel_->Top);
}

void SettingPageframeUI::Relayout()
{
    if (background_ && contentPanel_) {
        // The right edge of the background less the panel's left: a background at 10 with width
        // 800 and a panel at 200 give 610.
        contentPanel_->Width = background_->Left + background_->Width - contentPanel_->Left;
        contentPanel_->Height = background_->Top + background_->Height - contentPanel_->Top;
    }
    CustomUI* page = GetShownPage();
    if (!page || !page->IsLoaded())
        return;
    PlacePage(page);
    // The frame may have come to the front since the page was shown (the
    // main frame activates it after it showed its page): the page goes
    // back above it.
    if (page->IsVisible())
        page->BringToFront(this);
    page->Relayout();
}

void SettingPageframeUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible) {
        // The pages would not vanish with the frame by themselves. This also clears the shown
        // marks, without which the next showing would take the first tab as already open and skip
        // it.
        SelectPage(nullptr);
        return;
    }
    SetCaption(versionLabel_, StringPreset::GetString(StringId::kVersion, AppConfig::GetVersion()));
    SetCaption(accountLabel_, GameCenter::GetMemberInfo().account);
    SelectPage(entries_.empty() ? nullptr : entries_.front().button);
}

void SettingPageframeUI::OnActivate(bool active)
{
    CustomUI::OnActivate(active);
    if (!active)
        return;
    CustomUI* page = GetShownPage();
    if (page && page->IsLoaded() && page->IsVisible())
        page->BringToFront(this);
}

std::string SettingPageframeUI::NotesMarkup(const std::string& notes)
{
    StringList lines;
    lines.SetText(notes, true);
    std::string markup = "<p align=left><font size=-4>";
    // The text is escaped before the break is added, so that only the break counts as markup. The
    // lines "One" and "Two" become "One<br>Two<br>".
    for (const std::string& line : lines.Lines())
        markup += CMessageBoxUI::EscapeMarkup(line) + "<br>";
    markup += "</font></p>";
    return markup;
}

void SettingPageframeUI::OnVersionLabel(Control*)
{
    // Only starts the request; the notes are shown when kMsgVersionNotes reaches OnEvent.
    if (GameCenter* center = GameCenter::Get())
        center->FetchVersionNotes(AppConfig::GetVersion());
}

void SettingPageframeUI::OnSocialButton(Control*)
{
    const std::string address = StringPreset::GetString(StringId::kSocialPage);
    if (!address.empty())
        WebViewDialogImp::Instance().OpenExternal(address);
}

void SettingPageframeUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden frame drops its events, so notes that arrive after the user has left the page open
    // no box.
    if (!IsVisible())
        return;
    // A notes event with a value other than 0 is passed to the base class like any other event.
    if (event.id != GameCenter::kMsgVersionNotes || event.value != 0) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    ShowMessageBox(NotesMarkup(center->GetVersionNotes()), "", MessageBoxRequest::kOk, 0, true);
}
