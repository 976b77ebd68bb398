#pragma once
#include "Vexo/base/point.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uilist.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class Control;
class ControlManager;
class MarkupNode;
class UI;
class UIGroup;
class UISoundPlayer;

// Runs the screens of one window: lists every loaded UI, owns the window's
// ControlManager, routes input to it, delivers application events, calls the
// screens' per-frame update and deletes the screens that closed. Driven once
// per frame on the main thread: Update, then Draw.
//
// Other threads hand results to the screens only through PostMessage; the
// posted events are delivered by the next Update, in posting order, before
// any per-frame update. An event whose target screen closed or was deleted
// before delivery is dropped.
class UIManager : public UIList {
public:
    // Input types of OnInput.
    enum InputType {
        kLeftDown = 0, kLeftUp = 1, kLeftDoubleClick = 2,
        kRightDown = 3, kRightUp = 4, kRightDoubleClick = 5,
        kPointerMove = 6, kKeyDown = 7, kKeyUp = 8, kText = 9,
    };
    // Window messages HandleWindowMessage understands (Windows numbering).
    enum WindowMessage : uint32_t {
        kWmKeyDown = 0x0100, kWmKeyUp = 0x0101, kWmChar = 0x0102,
        kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202, kWmLButtonDblClk = 0x0203,
        kWmRButtonDown = 0x0204, kWmRButtonUp = 0x0205, kWmRButtonDblClk = 0x0206, kWmMouseWheel = 0x020A,
    };

    // Becomes the current manager when there is none. The constructing
    // thread is the manager's thread.
    UIManager();
    // Deletes the registered screen prototypes, delivers what was posted,
    // closes every screen made for it, deletes them.
    ~UIManager() override;

    static UIManager* GetCurrent();
    static void SetCurrent(UIManager* manager);

    // Any thread: queues the event for the next Update.
    void PostMessage(int id, int value, intptr_t data, UI* target);
    void PostMessage(UIEvent event);
    // Any thread: runs action on the manager's thread during the next Update,
    // in order with the posted events, when target is still alive and not
    // closing.
    void PostAction(UI* target, std::function<void(UI&)> action);
    // True on the thread that constructed the manager.
    bool IsManagerThread() const { return std::this_thread::get_id() == thread_; }

    // Immediate delivery: the target, then the focused UI, then the others in
    // list order, each at most once, until one handles it.
    bool SendEvent(const UIEvent& event);
    // Delivers the posted events, updates the visible screens (dt 0 on a
    // screen's first frame after a visibility change) and deletes the screens
    // closed meanwhile.
    void Update(float dt);
    void Draw();

    // point is null for keys and text; keyOrText points to the int key code
    // (types 7 and 8) or to NUL-terminated text (type 9).
    void OnInput(int type, const Point* point, const void* keyOrText);
    void HandleWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    void SetScreenSize(int width, int height);
    void GetScreenSize(int& width, int& height) const;

    void SetActiveUI(UI* ui, bool active);
    UI* GetFocusedUI() const { return focused_; }
    // From UI::SetVisible: re-raises the stay-above screens, applies groups.
    void OnUIShown(UI* ui, bool visible);
    // Unlists the UI everywhere and takes it over for deletion at the end of
    // the next Update.
    void QueueDelete(UI* ui);
    size_t PendingDeleteCount() const;
    UI* FindUIOfControl(const Control* control) const;

    // The manager owns its groups.
    UIGroup* AddGroup(std::unique_ptr<UIGroup> group);
    UIGroup* FindGroup(const std::string& name) const;
    // Gives the group back to the caller; null when it is not listed.
    std::unique_ptr<UIGroup> RemoveGroup(UIGroup* group);
    void ClearGroups();
    std::vector<UIGroup*> Groups() const;

    // save: the element "UIManager" with the state of every screen without a
    // parent (children go inside their parents) and of every group. Load:
    // closes every screen (deleted by the next Update), rebuilds the screens
    // of the tree and replaces the groups with the tree's.
    bool Serialize(MarkupNode& node, bool save) override;

    bool TakeHandledFlag(bool clear);
    Point GetPointerPos() const { return pointer_; }
    ControlManager& GetControlManager() { return *controls_; }
    UISoundPlayer* GetSoundPlayer() const { return soundPlayer_.get(); }
    void SetSoundPlayer(std::unique_ptr<UISoundPlayer> player);

    // True while the screen, made for this manager, is not yet deleted.
    bool IsLive(const UI* ui) const;
    // How many screens made for this manager were deleted so far: a change
    // tells the owner that memory came free.
    uint64_t DeletedScreens() const;

private:
    friend class UI;
    struct Posted {
        UIEvent event;
        // The target's registration number at posting time: a screen deleted
        // and another made at the same address never receives the event.
        uint64_t targetSerial = 0;
        std::function<void(UI&)> action;
    };

    // From UI's constructor and destructor: the manager keeps the set of
    // live screens so that events never reach a deleted one.
    void RegisterUI(UI* ui);
    void UnregisterUI(UI* ui);
    // Whether the event may still go out; drops events of gone screens.
    bool TargetAlive(const Posted& posted) const;
    void Deliver(Posted& posted);
    // Takes the posted list and delivers it, in posting order.
    void DeliverPosted();
    void DeletePending();
    void Enqueue(Posted posted);

    std::unique_ptr<ControlManager> controls_;
    UI* focused_ = nullptr;
    std::unique_ptr<UISoundPlayer> soundPlayer_;
    Point pointer_;
    bool inWindowMessage_ = false;
    bool handled_ = false;
    std::vector<std::unique_ptr<UIGroup>> groups_;
    std::vector<std::unique_ptr<UI>> pendingDelete_;
    std::vector<Posted> posted_;
    std::unordered_map<const UI*, uint64_t> live_;
    uint64_t nextSerial_ = 1;
    uint64_t deletedScreens_ = 0;
    int updateDepth_ = 0;
    std::u16string pendingUnits_;
    std::thread::id thread_;
};
