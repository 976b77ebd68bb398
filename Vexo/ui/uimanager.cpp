/*
 * Keeps a window's screens running by turning posted events, raw window messages and pointer or
 * key input into calls on controls and screens. Posting puts entries in a queue under the list
 * lock, and Update swaps that queue out, delivers it, updates the visible screens and finally
 * deletes the closed ones. Because handlers may close, delete or list screens, the walks that call
 * them run over copies and look a pointer up in the live set before using it again. A closing
 * screen is unlisted first and destroyed later, once no update or window message is still running.
 * The lock has to be re-entrant, since several methods take it and then call others that take it
 * again.
 */
#include "Vexo/ui/uimanager.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/base/textutil.h"
#include "Vexo/display/changemark.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uigroup.h"
#include "Vexo/ui/uisoundplayer.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"

#include <algorithm>
#include <climits>

namespace {

std::atomic<UIManager*> g_current{nullptr};

// Signed low 16 bits, so coordinates left of or above the window stay negative: 0xFFFF gives -1,
// not 65535.
int LowWord(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uintptr_t>(value) & 0xFFFF));
}

// Signed bits 16 to 31. A wParam of 0xFF880000 gives -120, a wheel turn in the negative direction.
int HighWord(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uintptr_t>(value) >> 16) & 0xFFFF));
}

// Pointer messages that are input types of OnInput as they stand.
const struct {
    uint32_t message;
    int input;
} kPointerMessages[] = {
    {UIManager::kWmMouseMove, UIManager::kPointerMove},   {UIManager::kWmLButtonDown, UIManager::kLeftDown},
    {UIManager::kWmLButtonUp, UIManager::kLeftUp},        {UIManager::kWmRButtonDown, UIManager::kRightDown},
    {UIManager::kWmRButtonUp, UIManager::kRightUp},       {UIManager::kWmRButtonDblClk, UIManager::kRightDoubleClick},
};

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

UIManager::UIManager() : controls_(std::make_unique<ControlManager>()), thread_(std::this_thread::get_id())
{
    // A failed exchange writes the current manager into its expected value, so a local variable is
    // passed. A second manager leaves the first one current.
    UIManager* none = nullptr;
    g_current.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

UIManager::~UIManager()
{
    // The prototypes first: they were made for a manager (maybe this one)
    // and must not be closed and deleted below as its screens.
    UI::ClearRegistry();
    // What was posted since the last frame still reaches the open screens.
    DeliverPosted();
    // Closes the listed screens last first. They are not destroyed here; the deletion comes after
    // the final Update.
    Clear(true);
    // Screens made for this manager but never loaded, or loaded and taken
    // out of the list, end with it too.
    std::vector<UI*> open;
    {
        // Only pointers are gathered under the lock. Closing happens afterwards, because it can
        // change the live set and would upset an iteration over it.
        CS_Lock::Guard guard(GetLock());
        for (const auto& entry : live_)
            open.push_back(const_cast<UI*>(entry.first));
    }
    for (UI* ui : open) {
        // An earlier Close in this loop may already have deleted or closed this screen, so the
        // live lookup comes before the first dereference.
        if (IsLive(ui) && !ui->IsClosing())
            ui->Close();
    }
    // Whatever closing posted is delivered (or dropped), then the closed
    // screens are deleted.
    Update(0.0f);
    // Update skips deletion while a window message is being handled or another update is running,
    // so the queue is emptied here regardless.
    DeletePending();
    // Groups go after the screens, because each screen's unregistering still walks the group list.
    // Resetting the members by hand fixes this order whatever their declaration order.
    groups_.clear();
    controls_.reset();
    soundPlayer_.reset();
    UIManager* self = this;
    // Clears the current manager only if it is still this one; another set through SetCurrent
    // stays.
    g_current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

UIManager* UIManager::GetCurrent()
{
    return g_current.load(std::memory_order_acquire);
}

void UIManager::SetCurrent(UIManager* manager)
{
    g_current.store(manager, std::memory_order_release);
}

void UIManager::PostMessage(int id, int value, intptr_t data, UI* target)
{
    Posted posted;
    posted.event = UIEvent(id, value, data, target);
    Enqueue(std::move(posted));
}

void UIManager::PostMessage(UIEvent event)
{
    Posted posted;
    posted.event = std::move(event);
    Enqueue(std::move(posted));
}

void UIManager::PostAction(UI* target, std::function<void(UI&)> action)
{
    // An action needs a target, as Deliver dereferences it without a null check.
    if (!target || !action)
        return;
    Posted posted;
    posted.event.target = target;
    posted.action = std::move(action);
    Enqueue(std::move(posted));
}

void UIManager::Enqueue(Posted posted)
{
    CS_Lock::Guard guard(GetLock());
    if (UI* target = posted.event.target) {
        // The target is looked up, never dereferenced: it may be gone already.
        auto it = live_.find(target);
        if (it == live_.end())
            return;
        // Remembers which registration the address belonged to. If the screen had number 5 and a
        // new one at the same address gets 9, delivery compares 9 with 5 and drops the entry.
        posted.targetSerial = it->second;
    }
    posted_.push_back(std::move(posted));
    // A resting loop turns to deliver it.
    LoopWake::Signal();
}

bool UIManager::TargetAlive(const Posted& posted) const
{
    // An event without a target has nobody to outlive and passes at once; SendEvent then offers it
    // to the screens.
    UI* target = posted.event.target;
    if (!target)
        return true;
    {
        CS_Lock::Guard guard(GetLock());
        auto it = live_.find(target);
        if (it == live_.end() || it->second != posted.targetSerial)
            return false;
    }
    // The screen is dereferenced only after its address and serial have matched, and with the lock
    // released.
    return !target->IsClosing();
}

void UIManager::Deliver(Posted& posted)
{
    if (!TargetAlive(posted))
        return;
    // An action runs for its target alone. It never goes on to the focused or other screens and
    // leaves the handled flag untouched.
    if (posted.action) {
        posted.action(*posted.event.target);
        return;
    }
    SendEvent(posted.event);
}

bool UIManager::SendEvent(const UIEvent& event)
{
    // Whatever a screen does with an event may change what it draws.
    ChangeMark::Set();
    bool handled = false;
    UI* target = event.target;
    if (target && IsLive(target))
        target->OnEvent(event, &handled);
    // Stays null unless the focused screen really received the event, so the loop below skips it
    // only when it has had its turn.
    UI* focused = nullptr;
    if (!handled && focused_ && focused_ != target && IsLive(focused_)) {
        focused = focused_;
        focused->OnEvent(event, &handled);
    }
    if (!handled) {
        for (UI* ui : Snapshot()) {
            if (ui == target || ui == focused || !IsLive(ui))
                continue;
            ui->OnEvent(event, &handled);
            if (handled)
                break;
        }
    }
    // The flag only latches here; it stays set across events until TakeHandledFlag clears it.
    if (handled)
        handled_ = true;
    return handled;
}

void UIManager::DeliverPosted()
{
    std::vector<Posted> posted;
    {
        CS_Lock::Guard guard(GetLock());
        // Swapping empties the shared queue before any handler runs. What a handler posts lands in
        // the new queue and waits for the next delivery, so handlers that keep posting cannot hold
        // this loop forever.
        posted.swap(posted_);
    }
    for (Posted& item : posted)
        Deliver(item);
}

void UIManager::Update(float dt)
{
    ++updateDepth_;
    std::vector<Posted> posted;
    std::vector<UI*> uis;
    {
        CS_Lock::Guard guard(GetLock());
        posted.swap(posted_);
        // The list is copied before delivery, so a screen that an event opens gets its first
        // per-frame update in a later Update. Snapshot takes the lock again while it is held here.
        uis = Snapshot();
    }
    if (!posted.empty())
        ChangeMark::Set();
    for (Posted& item : posted)
        Deliver(item);
    for (UI* ui : uis) {
        // Delivery or an earlier screen's update may have deleted this one, so it is looked up
        // before it is asked anything.
        if (!IsLive(ui) || !ui->IsVisible())
            continue;
        if (ui->IsFirstFrame()) {
            ui->ClearFirstFrame();
            ui->Update(0.0f);
        } else {
            ui->Update(dt);
        }
    }
    --updateDepth_;
    // A nested update (from a screen's handler) leaves the deleting to the
    // outermost one, whose screens are still on the stack.
    if (updateDepth_ == 0 && !inWindowMessage_)
        DeletePending();
}

void UIManager::DeletePending()
{
    // Deleting a screen closes its remaining children, which queue in turn.
    for (;;) {
        // Screens are destroyed outside the lock from a private batch. Their destructors can queue
        // more screens without changing the vector being walked, and the loop repeats until a pass
        // finds nothing new.
        std::vector<std::unique_ptr<UI>> batch;
        {
            CS_Lock::Guard guard(GetLock());
            batch.swap(pendingDelete_);
        }
        if (batch.empty())
            return;
        for (auto& ui : batch)
            ui.reset();
    }
}

size_t UIManager::PendingDeleteCount() const
{
    CS_Lock::Guard guard(GetLock());
    return pendingDelete_.size();
}

void UIManager::Draw()
{
    controls_->DrawAll();
}

void UIManager::OnInput(int type, const Point* point, const void* keyOrText)
{
    ChangeMark::Set();
    // Relies on the pointer types being numbered 0 to 6 without a gap. Key and text input, or a
    // null point, keeps the last known position.
    if (type >= kLeftDown && type <= kPointerMove && point)
        pointer_ = *point;
    const int x = pointer_.x;
    const int y = pointer_.y;
    // Called after the controls have processed the press. Only a screen with dialog buttons is
    // activated by a click.
    auto activateHovered = [this]() {
        Control* hovered = controls_->GetHovered();
        UI* ui = hovered ? FindUIOfControl(hovered) : nullptr;
        if (ui && ui->HasDialogButtons())
            ui->SetActive(true);
    };
    switch (type) {
    case kLeftDown:
        controls_->PointerDown(0, x, y);
        activateHovered();
        return;
    case kLeftUp:
        controls_->PointerUp(0, x, y);
        return;
    case kLeftDoubleClick: {
        controls_->DoubleClick(0, x, y);
        Control* hovered = controls_->GetHovered();
        // A double click moves the focus to whichever screen holds the control, with or without
        // dialog buttons. It sets the focus directly, so no topmost screens are raised.
        if (UI* ui = hovered ? FindUIOfControl(hovered) : nullptr)
            focused_ = ui;
        return;
    }
    case kRightDown:
        controls_->PointerDown(1, x, y);
        activateHovered();
        return;
    case kRightUp:
        controls_->PointerUp(1, x, y);
        return;
    case kRightDoubleClick:
        controls_->DoubleClick(1, x, y);
        return;
    case kPointerMove:
        controls_->PointerMove(x, y);
        return;
    case kKeyDown:
        if (keyOrText)
            controls_->KeyDown(*static_cast<const int*>(keyOrText));
        return;
    case kKeyUp:
        if (keyOrText)
            controls_->KeyUp(*static_cast<const int*>(keyOrText));
        return;
    case kText:
        if (keyOrText)
            controls_->Char(static_cast<const char*>(keyOrText));
        return;
    default:
        return;
    }
}

void UIManager::HandleWindowMessage(void*, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // A message arriving while another is being handled is dropped entirely, for controls and
    // screens alike. The flag also makes Update postpone deletion, since screens may still be on
    // the call stack.
    if (inWindowMessage_)
        return;
    inWindowMessage_ = true;
    const Point point(LowWord(lParam), HighWord(lParam));
    switch (message) {
    case kWmKeyDown:
        controls_->KeyDown(static_cast<int>(wParam));
        break;
    case kWmKeyUp:
        controls_->KeyUp(static_cast<int>(wParam));
        break;
    case kWmChar: {
        // One UTF-16 unit per message; a pair's first half waits for its second.
        const auto unit = static_cast<char16_t>(wParam & 0xFFFF);
        std::u16string units;
        if (IsHighSurrogate(unit)) {
            // Replaces any earlier unpaired first half. U+1F600 arrives as D83D, which is stored,
            // then DE00, which completes the pair and is converted as one character.
            pendingUnits_.assign(1, unit);
        } else if (IsLowSurrogate(unit)) {
            // A second half without a stored first half leaves the units empty, so nothing is
            // sent.
            if (!pendingUnits_.empty())
                units = pendingUnits_ + unit;
            pendingUnits_.clear();
        } else {
            pendingUnits_.clear();
            units.assign(1, unit);
        }
        const std::string text = WideToUtf8(units);
        // Drops control codes such as backspace (8) and enter (13). The unsigned cast matters
        // where char is signed: lead bytes of non-ASCII text, 0x80 and up, would otherwise be
        // negative and fail the test.
        if (!text.empty() && static_cast<unsigned char>(text[0]) >= 32)
            controls_->Char(text);
        break;
    }
    case kWmLButtonDblClk:
        // Unlike input type 2, the focused screen stays as it is.
        pointer_ = point;
        controls_->DoubleClick(0, point.x, point.y);
        break;
    case kWmMouseWheel:
        // Converts to whole notches with the sign reversed: 120 becomes -1, -240 becomes 2, and 60
        // becomes 0 by integer division.
        controls_->Wheel(HighWord(static_cast<intptr_t>(wParam)) / -120);
        break;
    default:
        for (const auto& entry : kPointerMessages) {
            if (entry.message == message)
                OnInput(entry.input, &point, nullptr);
        }
        break;
    }
    // Screens see every message after the controls have had it, including messages the switch does
    // not know. This result only stops the loop and does not reach the flag read by
    // TakeHandledFlag.
    bool handled = false;
    for (UI* ui : Snapshot()) {
        if (!IsLive(ui))
            continue;
        ui->OnWindowMessage(message, wParam, lParam, &handled);
        if (handled)
            break;
    }
    inWindowMessage_ = false;
}

void UIManager::SetScreenSize(int width, int height)
{
    ChangeMark::Set();
    // The desktop gets its new size first, so a screen that asks for the screen size in OnSize
    // reads the new values.
    if (Control* desktop = controls_->GetDesktop()) {
        desktop->Width = width;
        desktop->Height = height;
    }
    for (UI* ui : Snapshot()) {
        if (!IsLive(ui))
            continue;
        ui->OnSize(width, height);
        // OnSize may have deleted the screen, and its project with it, so it is looked up again
        // before its objects are walked.
        if (!IsLive(ui))
            continue;
        YRProject& project = ui->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            if (Control* control = project.GetObject(i)->GetControl())
                control->OnScreenResize();
        }
    }
}

void UIManager::GetScreenSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    // Without a control manager or a desktop both results stay 0.
    if (const Control* desktop = controls_ ? controls_->GetDesktop() : nullptr) {
        width = desktop->Width;
        height = desktop->Height;
    }
}

void UIManager::SetActiveUI(UI* ui, bool active)
{
    if (!ui)
        return;
    const std::vector<UI*> uis = Snapshot();
    if (active) {
        focused_ = ui;
        // A newly active topmost screen needs no others lifted over it, so only the focus changes.
        if (ui->HasStyle(UI::kStyleTopmost))
            return;
        // Stay-above screens go over the newly active one, but never over
        // a modal dialog.
        for (UI* other : uis) {
            if (other == ui || !other->IsVisible() || !other->HasStyle(UI::kStyleTopmost))
                continue;
            // With a modal screen becoming active, a plain topmost screen stays where it is, while
            // a topmost screen that is itself modal is still raised.
            if (ui->IsModal() && !other->IsModal())
                continue;
            other->BringToFront(nullptr);
        }
        return;
    }
    if (focused_ == ui)
        focused_ = nullptr;
    // The frontmost visible dialog takes over: one with dialog buttons, or
    // one shown modal (a dialog a box went over keeps the keys once the box
    // has gone, or they reach the screens it locks).
    UI* best = nullptr;
    int bestZ = INT_MAX;
    for (UI* other : uis) {
        if (!other->IsVisible() || (!other->HasDialogButtons() && !other->IsModal()))
            continue;
        const YRObject* first = other->GetProject().GetObject(0);
        const Control* control = first ? first->GetControl() : nullptr;
        // A smaller z index is nearer the front: of dialogs at 3 and 1, the one at 1 wins. On a
        // tie the earlier in the list stays, and a screen whose first object has no control is
        // passed over.
        if (control && control->GetZIndex() < bestZ) {
            best = other;
            bestZ = control->GetZIndex();
        }
    }
    if (best)
        best->SetActive(true);
}

void UIManager::OnUIShown(UI* ui, bool visible)
{
    ChangeMark::Set();
    if (visible && !ui->HasStyle(UI::kStyleTopmost)) {
        for (UI* other : Snapshot()) {
            if (other != ui && other->IsVisible() && other->HasStyle(UI::kStyleTopmost))
                other->BringToFront(nullptr);
        }
    }
    for (UIGroup* group : Groups()) {
        // A group's rule may have removed another group meanwhile.
        bool listed = false;
        {
            // The copied pointer is only compared, not dereferenced, until it is found in the
            // current list.
            CS_Lock::Guard guard(GetLock());
            listed = std::any_of(groups_.begin(), groups_.end(),
                                 [group](const std::unique_ptr<UIGroup>& g) { return g.get() == group; });
        }
        if (listed && group->Contains(ui))
            group->OnMemberShown(ui, visible);
    }
}

// Takes ownership of the raw pointer. The screen leaves the list, the focus and the groups at
// once, so walks started later no longer find it while it waits for deletion.
void UIManager::QueueDelete(UI* ui)
{
    if (!ui)
        return;
    ChangeMark::Set();
    Remove(ui);
    if (focused_ == ui)
        focused_ = nullptr;
    for (UIGroup* group : Groups())
        group->Remove(ui);
    CS_Lock::Guard guard(GetLock());
    // A second entry for the same screen would delete it twice, so a repeated call adds nothing.
    const bool queued = std::any_of(pendingDelete_.begin(), pendingDelete_.end(),
                                    [ui](const std::unique_ptr<UI>& p) { return p.get() == ui; });
    if (!queued)
        pendingDelete_.emplace_back(ui);
}

UI* UIManager::FindUIOfControl(const Control* control) const
{
    for (UI* ui : Snapshot()) {
        if (ui->ContainsControl(control))
            return ui;
    }
    return nullptr;
}

UIGroup* UIManager::AddGroup(std::unique_ptr<UIGroup> group)
{
    if (!group)
        return nullptr;
    CS_Lock::Guard guard(GetLock());
    group->SetManager(this);
    groups_.push_back(std::move(group));
    // The pointer stays valid as more groups are added, since the vector moves only the owning
    // pointers, not the groups.
    return groups_.back().get();
}

UIGroup* UIManager::FindGroup(const std::string& name) const
{
    CS_Lock::Guard guard(GetLock());
    for (const auto& group : groups_) {
        if (group->GetName() == name)
            return group.get();
    }
    return nullptr;
}

std::unique_ptr<UIGroup> UIManager::RemoveGroup(UIGroup* group)
{
    CS_Lock::Guard guard(GetLock());
    for (auto it = groups_.begin(); it != groups_.end(); ++it) {
        if (it->get() != group)
            continue;
        // Ownership is moved out before the erase, which would otherwise destroy the group being
        // returned.
        std::unique_ptr<UIGroup> taken = std::move(*it);
        groups_.erase(it);
        taken->SetManager(nullptr);
        return taken;
    }
    return nullptr;
}

void UIManager::ClearGroups()
{
    // The groups are destroyed when this local goes out of scope, after the lock has been
    // released.
    std::vector<std::unique_ptr<UIGroup>> gone;
    {
        CS_Lock::Guard guard(GetLock());
        gone.swap(groups_);
    }
}

std::vector<UIGroup*> UIManager::Groups() const
{
    // The copy holds plain pointers, which do not keep a group alive; callers that run handlers in
    // between must check it is still listed.
    CS_Lock::Guard guard(GetLock());
    std::vector<UIGroup*> copy;
    copy.reserve(groups_.size());
    for (const auto& group : groups_)
        copy.push_back(group.get());
    return copy;
}

bool UIManager::Serialize(MarkupNode& node, bool save)
{
    if (save) {
        node.SetName("UIManager");
        SaveScreens(node, true);
        const std::vector<UIGroup*> groups = Groups();
        if (groups.empty())
            return true;
        MarkupNode* out = node.Child("Groups");
        for (UIGroup* group : groups) {
            MarkupNode element;
            if (group->Serialize(element, true))
                out->AddChild(std::move(element));
        }
        return true;
    }
    // The qualified call runs the base version instead of coming back here. It fails before
    // closing anything when the tree has no screen list, and then the groups stay as well.
    if (!UIList::Serialize(node, false))
        return false;
    // The old groups lost their members as the screens closed; the tree's
    // groups take their place. A tree without groups (the manager had none
    // when it was saved) leaves none.
    ClearGroups();
    MarkupNode* groups = node.FindChild("Groups");
    if (!groups)
        return true;
    for (size_t i = 0; i < groups->ChildCount(); ++i) {
        // The id 0 and empty name are starting values. The group is listed and knows its manager
        // before its state is read, and by then the loaded screens are listed too.
        UIGroup* group = AddGroup(std::make_unique<UIGroup>(0, std::string()));
        group->Serialize(groups->ChildAt(i), false);
    }
    return true;
}

bool UIManager::TakeHandledFlag(bool clear)
{
    const bool handled = handled_;
    if (clear)
        handled_ = false;
    return handled;
}

void UIManager::SetSoundPlayer(std::unique_ptr<UISoundPlayer> player)
{
    soundPlayer_ = std::move(player);
}

void UIManager::RegisterUI(UI* ui)
{
    CS_Lock::Guard guard(GetLock());
    // Numbers are never reused, so a screen made at a deleted one's address is told apart from it.
    live_[ui] = nextSerial_++;
}

void UIManager::UnregisterUI(UI* ui)
{
    {
        CS_Lock::Guard guard(GetLock());
        // Counts only a screen that was really registered, so a repeated call does not raise the
        // total.
        if (live_.erase(ui))
            ++deletedScreens_;
        // A screen deleted by its owner while queued is not deleted twice.
        for (auto it = pendingDelete_.begin(); it != pendingDelete_.end(); ++it) {
            if (it->get() == ui) {
                // The screen is already being destroyed, so the queue entry must let go of the
                // pointer; erasing it while it still owned the screen would delete it again.
                it->release();
                pendingDelete_.erase(it);
                break;
            }
        }
    }
    Remove(ui);
    if (focused_ == ui)
        focused_ = nullptr;
    for (UIGroup* group : Groups())
        group->Remove(ui);
}

uint64_t UIManager::DeletedScreens() const
{
    CS_Lock::Guard guard(GetLock());
    return deletedScreens_;
}

// Uses the address only as a key, so it may be called with a pointer to a deleted screen. It
// cannot tell a new screen at the same address from the old one; posted entries compare serials
// for that.
bool UIManager::IsLive(const UI* ui) const
{
    CS_Lock::Guard guard(GetLock());
    return live_.count(ui) != 0;
}
