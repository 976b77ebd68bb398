/*
 * Runs one screen built from a project of widgets: loading, placing, showing, making it modal and
 * closing it. A load resets the layout, lets OnCreate fill the create context, binds the dialog
 * buttons named there and adds the screen to its manager. A bound button records a result and
 * hides the screen; hiding a modal screen then hands input back to a sibling or the ancestors and
 * reports to the parent. loaded_ decides whether calls act on widgets or just store values, and
 * closing_ blocks reloading. Message boxes wait in a queue and share one child box.
 */
#include "Vexo/ui/ui.h"

#include "Vexo/base/textutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/messageboxui.h"
#include "Vexo/ui/uiclassregistry.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/uisoundplayer.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"

#include <algorithm>
#include <climits>

namespace {

// Widget type indexes of the two button classes.
constexpr int kTypeButton = 0;
constexpr int kTypeBitButton = 1;

// The dialog roles of the create context as a state file names them.
struct ContextRole {
    const char* key;
    YRObject* UI::CreateContext::*member;
};

// SaveState and LoadState both walk this table, so a role added here is saved and restored, and a
// changed key no longer matches existing state files. The message box is a UI, not a project
// object, and is handled apart.
constexpr ContextRole kContextRoles[] = {
    {"Focus", &UI::CreateContext::Focus}, {"Anchor", &UI::CreateContext::Anchor},
    {"DragDrop", &UI::CreateContext::DragDrop}, {"Close", &UI::CreateContext::Close},
    {"Ok", &UI::CreateContext::Ok}, {"Cancel", &UI::CreateContext::Cancel},
    {"Yes", &UI::CreateContext::Yes}, {"No", &UI::CreateContext::No},
};

// Coordinates and sizes read from a state file stay within this, so moving
// the widgets by them can never overflow.
constexpr int kMaxStateExtent = 1 << 20;

int ClampExtent(int value)
{
    return std::max(-kMaxStateExtent, std::min(kMaxStateExtent, value));
}

std::string PairText(Point value)
{
    std::string text;
    AppendValue(text, value.x);
    return AppendValue(text, value.y);
}

template <class T>
std::string ValueText(const T& value)
{
    std::string text;
    return AppendValue(text, value);
}

// The child's value into *value when the child is there and reads; false
// when there is no such child.
template <class T>
bool ReadChild(MarkupNode& node, const char* name, T* value)
{
    const MarkupNode* child = node.FindChild(name);
    if (!child)
        return false;
    // The answer tells only whether the child exists, whatever ParseValue makes of its text.
    ParseValue(child->Value(), value);
    return true;
}

// Whether the file starts like an XML document: blanks (after a UTF-8
// byte-order mark) and then '<'.
bool LooksLikeXml(const std::string& path)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char head[64] = {};
    // A file whose first 64 bytes hold nothing but blanks does not count as XML, and neither does
    // an empty one.
    const size_t count = fs->Read(head, 1, sizeof head, file);
    fs->Close(file);
    size_t i = TextUtil::Utf8BomLength(head, count);
    while (i < count && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < count && head[i] == '<';
}

// The clamp applies to both coordinates, so a stored 5000000 becomes 1048576.
bool ReadPair(MarkupNode& node, const char* name, Point* value)
{
    if (!ReadChild(node, name, value))
        return false;
    *value = Point(ClampExtent(value->x), ClampExtent(value->y));
    return true;
}

// A screen shown modal and still on show: one that keeps the screens under
// it from input.
bool IsOpenModal(const UI* ui)
{
    return ui->IsModal() && ui->IsVisible() && ui->IsLoaded() && !ui->IsClosing();
}

} // namespace

// The manager current at construction is kept for good. Without one the project gets no control
// manager, and Load, LoadBinary and LoadState refuse.
UI::UI(const std::string& name)
    : children_(std::make_unique<UIList>(this)), manager_(UIManager::GetCurrent()), name_(name)
{
    project_ = std::make_unique<YRProject>(manager_ ? &manager_->GetControlManager() : nullptr);
    if (manager_)
        manager_->RegisterUI(this);
}

UI::~UI()
{
    // The children first, while this UI is whole: they unlink themselves.
    children_->Clear(true);
    if (parent_)
        parent_->GetChildren().Remove(this);
    // Unregistering comes before the project is released, so the manager lets go of this UI while
    // its widgets still exist.
    if (manager_)
        manager_->UnregisterUI(this);
    project_.reset();
}

bool UI::Load(const std::string& path)
{
    if (closing_ || !manager_ || !project_->LoadXml(path))
        return false;
    prjFile_ = path;
    return FinishLoad(true);
}

bool UI::LoadBinary(const std::string& path)
{
    if (closing_ || !manager_ || !project_->LoadBinary(path))
        return false;
    prjFile_ = path;
    // False skips the OnSize call, through which Load by default applies KeepOnScreen to an
    // unaligned screen.
    return FinishLoad(false);
}

// OnCreate has to sit between the reset, which empties context_, and the binding, which reads it.
// loaded_ is still false during OnCreate, so SetVisible, SetAlign or SetOrigin called there just
// store their values, and the binding applies the alignment and origin.
bool UI::FinishLoad(bool sendSize)
{
    ResetLayout();
    OnCreate(&context_);
    BindContextControls();
    manager_->Add(this);
    if (sendSize) {
        int width = 0;
        int height = 0;
        manager_->GetScreenSize(width, height);
        OnSize(width, height);
    }
    return true;
}

void UI::ResetLayout()
{
    children_->Clear(true);
    // A reloaded UI that was showing takes its old widgets off the screen.
    if (loaded_ && visible_)
        project_->DetachControls();
    loaded_ = false;
    visible_ = false;
    enabled_ = true;
    modal_ = false;
    hAlign_ = 0;
    vAlign_ = 0;
    style_ = kStyleDefault;
    result_ = kResultNone;
    anchor_ = Point();
    clientSize_ = Point();
    context_ = CreateContext();

    // The client area starts as the bounding box of the widgets. One at (10, 20) sized 100x50 and
    // one at (60, 10) sized 100x30 give origin (10, 10) and size 150x60.
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
    for (int i = 0; i < project_->ObjectCount(); ++i) {
        const Control* control = project_->GetObject(i)->GetControl();
        if (!control)
            continue;
        left = std::min(left, control->Left);
        top = std::min(top, control->Top);
        right = std::max(right, control->Left + control->Width);
        bottom = std::max(bottom, control->Top + control->Height);
    }
    // With no widget the sentinels stay crossed, and the area becomes the whole screen.
    if (left > right) {
        left = 0;
        top = 0;
        ScreenSize(right, bottom);
    }
    // loaded_ is false here, so this records the anchor without moving widgets;
    // BindContextControls applies it later.
    SetOrigin(left, top);
    SetClientSize(right - left, bottom - top);
}

void UI::BindContextControls()
{
    // Set before the calls below, because SetOrigin and SetAlign move widgets only on a loaded UI.
    loaded_ = true;
    YRObject* const buttons[kDialogButtons] = {context_.Close, context_.Ok, context_.Cancel, context_.Yes,
                                               context_.No};
    for (int i = 0; i < kDialogButtons; ++i) {
        Control* control = ControlOf(buttons[i]);
        if (!control)
            continue;
        // Binding the same widget again keeps the handler it had before the
        // first binding, so the dialog handler never calls itself.
        if (boundButtons_[i] != control) {
            savedClicks_[i] = control->handlers.onClick;
            boundButtons_[i] = control;
        }
        // The widget's earlier handler must be saved before this point, since onClick is
        // overwritten here; RecordDialogClick runs the saved one.
        control->handlers.listener = this;
        control->handlers.onClick = [this](Control* sender) { OnControlClick(sender); };
    }
    if (Control* drag = ControlOf(context_.DragDrop)) {
        drag->handlers.listener = this;
        drag->handlers.onDrag = [this](Control* sender, int dx, int dy) { OnDrag(sender, dx, dy); };
        drag->Draggable = true;
    }
    // An anchor widget replaces the bounding box, and also an anchor point or client size read by
    // LoadState. Alignment and KeepOnScreen then measure its rectangle, even if other widgets
    // stick out beyond it.
    if (const Control* anchor = ControlOf(context_.Anchor)) {
        anchor_ = Point(anchor->Left, anchor->Top);
        clientSize_ = Point(anchor->Width, anchor->Height);
    }
    SetOrigin(anchor_.x, anchor_.y);
    SetClientSize(clientSize_.x, clientSize_.y);
    SetAlign(hAlign_, vAlign_);
}

// Shows or hides the screen with its widgets, and on hiding a modal one passes input and
// activation on. Before loading it just stores the flag, and a call that changes nothing has no
// effects.
void UI::SetVisible(bool visible)
{
    if (!loaded_ || visible == visible_) {
        visible_ = visible;
        return;
    }
    visible_ = visible;
    firstFrame_ = true;
    ShowControls(visible);
    OnVisibleChanged(visible);
    // Close sets closing_ before it hides, so a closing screen stops here, ahead of the manager's
    // notice and the modal hand-back.
    if (closing_)
        return;
    manager_->OnUIShown(this, visible);
    if (visible) {
        if (HasStyle(kStyleTopmost))
            BringToFront(nullptr);
        return;
    }
    SetActive(false);
    // modal_ is still set during this loop, so when this screen is modal, a modal child hidden
    // here re-enables ancestors no further up than this one.
    for (UI* child : children_->Snapshot())
        child->SetVisible(false);
    if (!modal_)
        return;
    // Cleared before OnChildClosed is called, because that handler may show this same box again
    // for the next queued request, and a later clearing would undo the new modal state.
    modal_ = false;
    if (!parent_)
        return;
    // A modal sibling still open (a box the parent raised over its own
    // dialog) keeps the parent and its ancestors disabled, gets its input
    // back unless a modal screen of its own is still over it, and takes the
    // activation back, so keys keep going to it.
    UI* openSibling = nullptr;
    if (!parent_->closing_)
        for (UI* sibling : parent_->children_->Snapshot())
            if (sibling != this && IsOpenModal(sibling))
                openSibling = sibling;
    if (openSibling && !openSibling->enabled_) {
        const std::vector<UI*> own = openSibling->children_->Snapshot();
        if (std::none_of(own.begin(), own.end(), IsOpenModal))
            openSibling->SetEnabled(true);
    }
    if (openSibling) {
        openSibling->BringToFront(nullptr);
        manager_->SetActiveUI(openSibling, true);
    } else if (!parent_->closing_) {
        // Re-enabling climbs up to and including the first modal ancestor. With a main screen, a
        // modal dialog and a box over it, closing the box enables the dialog but leaves the main
        // screen disabled until the dialog goes.
        for (UI* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
            ancestor->SetEnabled(true);
            if (ancestor->modal_)
                break;
        }
        // Tested again because SetEnabled runs OnEnable overrides, which may have hidden or closed
        // the parent.
        if (parent_ && parent_->visible_ && !parent_->closing_)
            manager_->SetActiveUI(parent_, true);
    }
    // Reported last, after activation has been passed on, since the handler may open another
    // screen that has to keep it.
    if (parent_)
        parent_->OnChildClosed(this, result_);
}

// Does not wait for an answer: it returns once the screen is up, and the result reaches the
// parent's OnChildClosed when the screen hides.
void UI::ShowModal(bool disableAncestors)
{
    if (!loaded_)
        return;
    if (disableAncestors) {
        for (UI* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
            ancestor->SetEnabled(false);
        // A dialog of the parent still open under this one (the parent's box
        // over it) takes no keys or clicks, and keeps no focused widget,
        // until this one goes (SetVisible).
        if (parent_)
            for (UI* sibling : parent_->children_->Snapshot())
                if (sibling != this && IsOpenModal(sibling))
                    sibling->SetEnabled(false);
    }
    // Set before activation, so handlers run by showing already see a modal screen. Resetting the
    // result keeps an answer from an earlier showing from being reported again.
    modal_ = true;
    result_ = kResultNone;
    // Showing happens inside SetActive, which does nothing for a screen without kStyleActivatable.
    SetActive(true);
}

void UI::SetActive(bool active)
{
    if (!loaded_ || !HasStyle(kStyleActivatable) || IsActive() == active)
        return;
    if (active) {
        // Activation implies showing, and the handlers that runs may close the screen, hence the
        // test that follows.
        SetVisible(true);
        if (closing_)
            return;
        BringToFront(nullptr);
        ControlManager& controls = manager_->GetControlManager();
        Control* focus = ControlOf(context_.Focus);
        // The Focus widget gets the focus only when no widget of this screen has it, so
        // reactivating keeps the user's place.
        if (focus && !ContainsControl(controls.GetFocused()))
            focus->SetFocus();
    }
    manager_->SetActiveUI(this, active);
    OnActivate(active);
}

bool UI::IsActive() const
{
    return manager_ && manager_->GetFocusedUI() == this;
}

void UI::SetEnabled(bool enabled)
{
    // A second disable must stop here: it would record widgets that are already off, and the
    // states to restore would be lost.
    if (!loaded_ || enabled == enabled_) {
        enabled_ = enabled;
        return;
    }
    enabled_ = enabled;
    const int count = project_->ObjectCount();
    if (!enabled) {
        savedEnabled_.clear();
        for (int i = 0; i < count; ++i) {
            Control* control = project_->GetObject(i)->GetControl();
            // One entry per object, with true standing in where there is no widget, keeps these
            // indexes equal to the project's. Widgets that were on, off, on come back as on, off,
            // on.
            savedEnabled_.push_back(control ? control->Enabled : true);
            if (control)
                control->SetEnabled(false);
        }
    } else {
        // The size test covers a list shorter than the project, as when a state file set enabled_
        // to false without a disabling pass.
        for (int i = 0; i < count && static_cast<size_t>(i) < savedEnabled_.size(); ++i) {
            if (Control* control = project_->GetObject(i)->GetControl())
                control->SetEnabled(savedEnabled_[static_cast<size_t>(i)]);
        }
    }
    OnEnable(enabled);
}

// Topmost and bottommost exclude each other, and the later one wins. The comparisons expect one
// bit per call.
void UI::SetStyle(uint32_t bit, bool on)
{
    if (!on) {
        style_ &= ~bit;
        return;
    }
    style_ |= bit;
    if (bit == kStyleTopmost)
        style_ &= ~static_cast<uint32_t>(kStyleBottommost);
    else if (bit == kStyleBottommost)
        style_ &= ~static_cast<uint32_t>(kStyleTopmost);
}

void UI::ShowControls(bool show)
{
    if (!loaded_)
        return;
    // Attaching needs visible_ to be true already, which is why SetVisible stores the flag before
    // calling this.
    if (show && visible_)
        project_->AttachControls();
    else
        project_->DetachControls();
}

// Raises this screen and then its children. A bottommost screen never moves, and a topmost one
// ignores above and goes to the very front.
void UI::BringToFront(UI* above)
{
    if (HasStyle(kStyleBottommost))
        return;
    if (HasStyle(kStyleTopmost))
        above = nullptr;
    if (above) {
        Control* previous = nullptr;
        // Starts from the last widget of above and chains upwards, each widget placed over the one
        // before. Over A, widgets 1, 2, 3 end up as A, 1, 2, 3 from back to front. If above has no
        // widget, this screen's own widgets stay put.
        for (int i = above->project_->ObjectCount() - 1; i >= 0 && !previous; --i)
            previous = above->project_->GetObject(i)->GetControl();
        if (previous) {
            for (int i = 0; i < project_->ObjectCount(); ++i) {
                Control* control = project_->GetObject(i)->GetControl();
                if (!control)
                    continue;
                control->PlaceAbove(previous);
                previous = control;
            }
        }
    } else {
        project_->BringToFront();
    }
    for (UI* child : children_->Snapshot()) {
        // Children are stacked on this screen again after it has moved; one passed as above is the
        // reference and must not move itself.
        if (child != above)
            child->BringToFront(this);
    }
}

void UI::SendToBack(UI* below)
{
    if (HasStyle(kStyleTopmost))
        return;
    if (HasStyle(kStyleBottommost))
        below = nullptr;
    if (below) {
        Control* next = nullptr;
        for (int i = 0; i < below->project_->ObjectCount() && !next; ++i)
            next = below->project_->GetObject(i)->GetControl();
        if (next) {
            // Walking backwards keeps the screen's own order: below N, widget 3 is placed first,
            // then 2 under it, then 1, giving 1, 2, 3, N from back to front.
            for (int i = project_->ObjectCount() - 1; i >= 0; --i) {
                Control* control = project_->GetObject(i)->GetControl();
                if (!control)
                    continue;
                control->PlaceBelow(next);
                next = control;
            }
        }
    } else {
        project_->SendToBack();
    }
    // Children are raised over this screen, not sent back, so they stay on top of its widgets at
    // the new depth.
    for (UI* child : children_->Snapshot())
        child->BringToFront(this);
}

Point UI::GetPosition() const
{
    int32_t x = 0;
    int32_t y = 0;
    project_->GetOrigin(x, y);
    return Point(x, y);
}

void UI::MoveTo(int x, int y)
{
    if (!loaded_)
        return;
    // Read before the move, so the anchor can shift by the same offset: going from (10, 10) to
    // (40, 15) adds 30 and 5 to it.
    const Point old = GetPosition();
    project_->MoveTo(x, y);
    anchor_.x += x - old.x;
    anchor_.y += y - old.y;
}

void UI::SetOrigin(int x, int y)
{
    if (loaded_) {
        const Point old = GetPosition();
        // Renames the position without a net move of the widgets, provided ResetOrigin makes the
        // place in between count as (0, 0). From position (0, 0), a new origin of (30, 40) shifts
        // them by (-30, -40) and back, after which the position reads (30, 40).
        project_->MoveTo(old.x - x, old.y - y);
        project_->ResetOrigin();
        project_->MoveTo(x, y);
    }
    anchor_ = Point(x, y);
}

void UI::SetClientSize(int width, int height)
{
    clientSize_ = Point(width, height);
}

void UI::SetAlign(int h, int v)
{
    if (loaded_) {
        int screenWidth = 0;
        int screenHeight = 0;
        ScreenSize(screenWidth, screenHeight);
        const Point position = GetPosition();
        // On a screen 1024 wide, a client area of 200 lands at 824 for the end and at 412 for the
        // centre. Other codes keep the current coordinate.
        auto place = [](int code, int screen, int extent, int current) {
            switch (code) {
            case kAlignStart: return 0;
            case kAlignEnd: return screen - extent;
            case kAlignCenter: return (screen - extent) / 2;
            default: return current;
            }
        };
        MoveTo(place(h, screenWidth, clientSize_.x, position.x), place(v, screenHeight, clientSize_.y, position.y));
    }
    // Kept even before loading, so that BindContextControls and OnSize can apply the alignment
    // later.
    hAlign_ = h;
    vAlign_ = v;
}

void UI::GetAlign(int& h, int& v) const
{
    h = hAlign_;
    v = vAlign_;
}

// Limits how far a screen can leave the display on one axis. With 800 across and an extent of 200,
// 790 becomes 750, and -180 becomes -150, which puts the far edge at 50.
int UI::KeepOnScreen(int screenExtent, int extent, int coordinate)
{
    if (coordinate >= screenExtent - 50)
        return screenExtent - 50;
    if (coordinate + extent < 50)
        return 50 - extent;
    return coordinate;
}

bool UI::ContainsControl(const Control* control) const
{
    // False for null lets SetActive give the focus to its Focus widget when nothing is focused.
    if (!control)
        return false;
    for (int i = 0; i < project_->ObjectCount(); ++i) {
        const Control* own = project_->GetObject(i)->GetControl();
        if (own && own->IsOrContains(control))
            return true;
    }
    return false;
}

// A direct child wins over a deeper one of the same name; below that level the search goes depth
// first.
UI* UI::FindChild(const std::string& name) const
{
    if (UI* direct = children_->FindByName(name))
        return direct;
    for (UI* child : children_->Snapshot()) {
        if (UI* found = child->FindChild(name))
            return found;
    }
    return nullptr;
}

UI* UI::FindChildDirect(const std::string& name) const
{
    return children_->FindByName(name);
}

UI* UI::GetRoot()
{
    UI* root = this;
    while (root->parent_)
        root = root->parent_;
    return root;
}

// The event carries this UI as its source, where SendEventToCurrent passes null. Loading requires
// a manager, so a loaded UI has one here.
bool UI::SendEvent(int id, int value, intptr_t data)
{
    if (!loaded_)
        return false;
    return manager_->SendEvent(UIEvent(id, value, data, this));
}

bool UI::SendEventToCurrent(int id, int value, intptr_t data)
{
    UIManager* manager = UIManager::GetCurrent();
    return manager && manager->SendEvent(UIEvent(id, value, data, nullptr));
}

bool UI::ShowChildModal(const std::string& name)
{
    UI* child = children_->FindByName(name);
    if (!child)
        return false;
    // The answer says that the child was found; one that is not loaded stays hidden.
    child->ShowModal(true);
    return true;
}

bool UI::SaveLayout(const std::string& path)
{
    if (closing_)
        return false;
    return project_->SaveXml(path, true);
}

void UI::PlayButtonSound(YRObject* object, int soundCode)
{
    UISoundPlayer* player = manager_ ? manager_->GetSoundPlayer() : nullptr;
    if (!player)
        return;
    // A button with a click sound of its own suppresses this one, so the two do not play together.
    if (object && (object->GetType() == kTypeButton || object->GetType() == kTypeBitButton)) {
        const Control* button = object->GetControl();
        if (button && button->HasOwnClickSound())
            return;
    }
    player->Play(soundCode);
}

void UI::ScreenSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (manager_)
        manager_->GetScreenSize(width, height);
}

Control* UI::ControlOf(const YRObject* object) const
{
    if (!object)
        return nullptr;
    // Compared by address, so an object the project no longer holds is
    // never touched.
    for (int i = 0; i < project_->ObjectCount(); ++i) {
        const YRObject* own = project_->GetObject(i);
        if (own == object)
            return own->GetControl();
    }
    return nullptr;
}

// The context holds a plain UI, which LoadState may set to a child of any class; one that is not a
// message box reads as none.
MessageBoxUI* UI::GetBox() const
{
    return dynamic_cast<MessageBoxUI*>(context_.MessageBox);
}

bool UI::ShowMessageBox(const std::string& text, const std::string& tag, int mode, int value,
                        bool disableAncestors)
{
    // Screens live on the manager's thread; a worker's request goes there.
    if (manager_ && !manager_->IsManagerThread()) {
        // Strings are captured by value because the caller's may be gone when the action runs. The
        // worker's true means handed over, not shown.
        manager_->PostAction(this, [text, tag, mode, value, disableAncestors](UI& ui) {
            ui.ShowMessageBox(text, tag, mode, value, disableAncestors);
        });
        return true;
    }
    // Made on first use and then reused for later requests. Adding it as a child is what brings
    // its result back through OnChildClosed.
    if (!context_.MessageBox) {
        if (std::unique_ptr<MessageBoxUI> made = CreateMessageBoxUI()) {
            // From here on the box ends like every UI: closed, then deleted
            // by its manager.
            MessageBoxUI* box = made.release();
            context_.MessageBox = box;
            children_->Add(box);
        }
    }
    MessageBoxUI* box = GetBox();
    if (!box)
        return false;
    MessageBoxRequest request;
    request.tag = tag;
    request.text = text;
    request.value = value;
    request.mode = mode;
    // A request equal to one waiting or on show is refused, so repeating it does not pile up
    // boxes.
    if (std::find(messageBoxes_.begin(), messageBoxes_.end(), request) != messageBoxes_.end())
        return false;
    if (box->IsVisible() && box->GetRequest() == request)
        return false;
    // Queued even if it can go up at once, since ShowNextMessageBox takes from the front. Behind a
    // visible box it waits for OnChildClosed.
    messageBoxes_.push_back(request);
    if (!box->IsVisible())
        ShowNextMessageBox(disableAncestors);
    return true;
}

void UI::ShowNextMessageBox(bool disableAncestors)
{
    if (messageBoxes_.empty())
        return;
    // Copied and removed before the handler is asked, as the handler may change the queue. A
    // request it refuses is dropped.
    const MessageBoxRequest request = messageBoxes_.front();
    messageBoxes_.pop_front();
    bool allow = true;
    OnBeforeMessageBox(request, &allow);
    if (!allow)
        return;
    // OnBeforeMessageBox may have done anything; ask for the box again.
    MessageBoxUI* box = GetBox();
    if (!box)
        return;
    box->SetRequest(request);
    box->ShowModal(disableAncestors);
}

void UI::Close()
{
    if (closing_)
        return;
    // Set first, so a second Close from a handler below returns at once.
    closing_ = true;
    if (loaded_) {
        // Hiding must come while loaded_ is still true; on an unloaded UI SetVisible would store
        // the flag and leave the widgets attached.
        SetVisible(false);
        loaded_ = false;
        OnUnload();
    }
    children_->Clear(true);
    if (parent_)
        parent_->GetChildren().Remove(this);
    // Deletion is queued because Close may be running inside one of this UI's own handlers.
    if (manager_)
        manager_->QueueDelete(this);
}

bool UI::HasDialogButtons() const
{
    return context_.Close || context_.Ok || context_.Cancel || context_.Yes || context_.No;
}

void UI::OnCreate(CreateContext*) {}
void UI::OnUnload() {}
void UI::Update(float) {}
void UI::OnActivate(bool) {}
void UI::OnVisibleChanged(bool) {}
void UI::OnEnable(bool) {}
void UI::OnMoved(Point, Point) {}
void UI::OnBeforeMessageBox(const MessageBoxRequest&, bool*) {}
void UI::OnMessageBoxResult(const MessageBoxRequest&, int) {}
void UI::OnEvent(const UIEvent&, bool*) {}
void UI::OnWindowMessage(uint32_t, uintptr_t, intptr_t, bool*) {}
void UI::OnGroupPeerShown(UI*, bool*) {}

void UI::OnChildClosed(UI* child, int)
{
    MessageBoxUI* box = GetBox();
    if (!box || child != box)
        return;
    // Copied, since the answer handler may give the box a new request while this one is still in
    // use.
    const MessageBoxRequest request = box->GetRequest();
    OnMessageBoxResult(request, box->GetResult());
    // The answer handler may have shown a box of its own; that one stays.
    box = GetBox();
    // Requests go up one per closing, with the ancestors disabled.
    if (!messageBoxes_.empty() && !closing_ && box && !box->IsVisible())
        ShowNextMessageBox(true);
}

void UI::OnSize(int screenWidth, int screenHeight)
{
    SetAlign(hAlign_, vAlign_);
    // Read after SetAlign, which may have moved the screen. An aligned axis keeps that place, and
    // an unaligned one is limited by KeepOnScreen.
    const Point position = GetPosition();
    const int x = hAlign_ == kAlignNone ? KeepOnScreen(screenWidth, clientSize_.x, position.x) : position.x;
    const int y = vAlign_ == kAlignNone ? KeepOnScreen(screenHeight, clientSize_.y, position.y) : position.y;
    MoveTo(x, y);
}

void UI::OnControlClick(Control* control)
{
    // The result has to be recorded before hiding, because hiding reports it to the parent.
    RecordDialogClick(control);
    SetVisible(false);
}

void UI::RecordDialogClick(Control* control)
{
    // This order must match BindContextControls, as the saved handlers, results and sounds are
    // found by the same index.
    YRObject* const buttons[kDialogButtons] = {context_.Close, context_.Ok, context_.Cancel, context_.Yes,
                                               context_.No};
    // Result and sound code of each dialog button; Close keeps the result.
    static const int kResults[kDialogButtons] = {-1, kResultOk, kResultCancel, kResultYes, kResultNo};
    static const int kSounds[kDialogButtons] = {0, 2, 3, 4, 5};
    for (int i = 0; i < kDialogButtons; ++i) {
        // Without the null test, a null control would match the first role that has no widget.
        if (!control || ControlOf(buttons[i]) != control)
            continue;
        // Close has -1 and fails this test, so it leaves result_ alone and plays nothing here. For
        // the others the result is stored before the saved handler runs, which can therefore read
        // it.
        if (kResults[i] >= 0) {
            result_ = kResults[i];
            PlayButtonSound(buttons[i], kSounds[i]);
        }
        if (boundButtons_[i] == control && savedClicks_[i]) {
            // A copy: the handler may rebind the button.
            ControlHandlers::Plain saved = savedClicks_[i];
            saved(control);
        }
        // A widget bound to two roles counts as the first: as both Ok and Yes it answers Ok.
        break;
    }
}

void UI::OnDrag(Control* control, int dx, int dy)
{
    int screenWidth = 0;
    int screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    const Point old = GetPosition();
    const Point candidate(KeepOnScreen(screenWidth, clientSize_.x, old.x + dx),
                          KeepOnScreen(screenHeight, clientSize_.y, old.y + dy));
    project_->MoveTo(candidate.x, candidate.y);
    // The anchor follows the limited move, not the raw drag: if 30 was asked and 10 allowed, it
    // shifts by 10.
    anchor_.x += candidate.x - old.x;
    anchor_.y += candidate.y - old.y;
    if (control) {
        // Written after the project's move, so the dragged widget ends at the anchor point.
        control->Left = anchor_.x;
        control->Top = anchor_.y;
    }
    OnMoved(GetPosition(), old);
}

// Without an override there is no box to create, and ShowMessageBox returns false unless the
// context already names one.
std::unique_ptr<MessageBoxUI> UI::CreateMessageBoxUI()
{
    return nullptr;
}

void UI::RegisterClass(std::unique_ptr<UI> prototype)
{
    UIClassRegistry::Instance().Register(std::move(prototype));
}

std::unique_ptr<UI> UI::CreateByName(const std::string& className)
{
    return UIClassRegistry::Instance().Create(className);
}

void UI::ClearRegistry()
{
    UIClassRegistry::Instance().Clear();
}

bool UI::Serialize(MarkupNode& node, bool save)
{
    return save ? SaveState(node) : LoadState(node);
}

// Compares addresses without reading the object, so a role whose object has left the project is
// simply not saved.
const YRObject* UI::OwnObject(const YRObject* object) const
{
    for (int i = 0; object && i < project_->ObjectCount(); ++i) {
        if (project_->GetObject(i) == object)
            return object;
    }
    return nullptr;
}

bool UI::SaveState(MarkupNode& node) const
{
    // The node's name is the class name, and LoadState refuses a node whose name differs.
    node.SetName(GetClassName());
    node.Child("Name")->SetValue(name_);
    node.Child("PrjFile")->SetValue(prjFile_);
    node.Child("IsVisible")->SetValue(ValueText(visible_));
    node.Child("IsEnabled")->SetValue(ValueText(enabled_));
    node.Child("Position")->SetValue(PairText(GetPosition()));
    node.Child("AnchorPoint")->SetValue(PairText(anchor_));
    node.Child("ClientSize")->SetValue(PairText(clientSize_));
    node.Child("HAlign")->SetValue(ValueText(hAlign_));
    node.Child("VAlign")->SetValue(ValueText(vAlign_));
    if (children_->Count() > 0)
        children_->Serialize(*node.Child("Child"), true);
    MarkupNode* context = node.Child("CreateContext");
    for (const ContextRole& role : kContextRoles) {
        if (const YRObject* object = OwnObject(context_.*role.member))
            context->Child(role.key)->SetValue(object->GetName());
    }
    if (context_.MessageBox)
        context->Child("MessageBox")->SetValue(context_.MessageBox->GetName());
    return true;
}

bool UI::LoadState(MarkupNode& node)
{
    if (closing_ || !manager_ || node.Name() != GetClassName())
        return false;
    const MarkupNode* prjFile = node.FindChild("PrjFile");
    if (!prjFile)
        return false;
    // State files name binary projects; the layouts of this program are XML,
    // so a project that is XML is read as such.
    const std::string path = prjFile->Value();
    // The binary reader gets the first try. prjFile_ and the other fields change only after one of
    // the readers succeeds.
    if (!project_->LoadBinary(path) && !(LooksLikeXml(path) && project_->LoadXml(path)))
        return false;
    prjFile_ = path;
    // Must precede the reads below, since it sets the same fields to defaults and clears the
    // children.
    ResetLayout();

    if (const MarkupNode* name = node.FindChild("Name"))
        name_ = name->Value();
    ReadPair(node, "AnchorPoint", &anchor_);
    ReadPair(node, "ClientSize", &clientSize_);
    ReadChild(node, "HAlign", &hAlign_);
    ReadChild(node, "VAlign", &vAlign_);
    // Stored as they are: nothing is attached or shown by reading them.
    ReadChild(node, "IsVisible", &visible_);
    ReadChild(node, "IsEnabled", &enabled_);

    // Children are restored before the context, because the message box is looked up among them by
    // name.
    if (MarkupNode* child = node.FindChild("Child"))
        children_->Serialize(*child, false);
    if (MarkupNode* context = node.FindChild("CreateContext")) {
        for (const ContextRole& role : kContextRoles) {
            const MarkupNode* key = context->FindChild(role.key);
            context_.*role.member = key ? project_->FindObject(key->Value()) : nullptr;
        }
        const MarkupNode* box = context->FindChild("MessageBox");
        context_.MessageBox = box ? children_->FindByName(box->Value()) : nullptr;
    }
    // Called after the saved roles are in place, so an override sees them and can replace them.
    OnCreate(&context_);
    BindContextControls();

    // Applied last: binding may have aligned the screen, and the stored position overrides that.
    // MoveTo also needs the loaded_ flag that binding sets.
    Point position = GetPosition();
    if (ReadPair(node, "Position", &position))
        MoveTo(position.x, position.y);
    manager_->Add(this);
    return true;
}
