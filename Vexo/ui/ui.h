#pragma once
#include "Vexo/base/point.h"
#include "Vexo/ui/controlhandlers.h"
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/uilist.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class Control;
class MarkupNode;
class MessageBoxUI;
class UIManager;
class YRObject;
class YRProject;
struct UIEvent;

// The base of every screen and dialog. A UI owns one layout project whose
// widgets it shows and hides as a whole, a list of child UIs, the widgets
// that play a dialog role (focus, anchor, drag handle, Close / Ok / Cancel /
// Yes / No) and a queue of pending message boxes.
//
// Lifetime: a UI belongs to the UI manager that is current when it is
// constructed. It is made on the heap and ended with Close(); the manager
// deletes it at the end of its next Update. (Deleting one directly is also
// safe: it unlists itself everywhere.) Everything here runs on the thread
// that drives the manager, except ShowMessageBox, which a worker may call.
class UI {
public:
    // Dialog results.
    enum Result { kResultNone = 0, kResultOk = 1, kResultCancel = 2, kResultYes = 3, kResultNo = 4 };
    // Style bits.
    enum Style : uint32_t {
        kStyleActivatable = 1,
        kStyleTopmost = 2,     // stays above the others
        kStyleBottommost = 4,  // stays below the others
        kStyleDefault = 9,
    };
    // Alignment codes of SetAlign.
    enum Align { kAlignNone = 0, kAlignStart = 1, kAlignEnd = 2, kAlignCenter = 3 };

    // The widgets with a dialog role; filled by the subclass in OnCreate.
    struct CreateContext {
        YRObject* Focus = nullptr;
        YRObject* Anchor = nullptr;
        YRObject* DragDrop = nullptr;
        YRObject* Close = nullptr;
        YRObject* Ok = nullptr;
        YRObject* Cancel = nullptr;
        YRObject* Yes = nullptr;
        YRObject* No = nullptr;
        UI* MessageBox = nullptr;
    };

    explicit UI(const std::string& name);
    virtual ~UI();
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;

    // Loads the XML layout project, resets the layout, runs OnCreate, binds
    // the dialog widgets, lists the UI with its manager and sends OnSize.
    // False (nothing changed) for a closing UI or an unreadable project.
    bool Load(const std::string& path);
    // The same from a binary project, without the final OnSize.
    bool LoadBinary(const std::string& path);
    void ResetLayout();
    void BindContextControls();

    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    // Disables the ancestors when asked, then result 0, modal, activated.
    void ShowModal(bool disableAncestors);
    bool IsModal() const { return modal_; }
    void SetActive(bool active);
    bool IsActive() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    // Bits 2 and 4 exclude each other: setting one clears the other.
    void SetStyle(uint32_t bit, bool on);
    bool HasStyle(uint32_t bit) const { return (style_ & bit) != 0; }
    uint32_t GetStyle() const { return style_; }
    // Attaches the project's widgets (true, visible UI) or detaches them.
    void ShowControls(bool show);
    // Z order of the UI's widgets relative to another UI's, or to all.
    void BringToFront(UI* above);
    void SendToBack(UI* below);

    // The project's origin.
    Point GetPosition() const;
    void MoveTo(int x, int y);
    // Makes (x, y) the origin without moving any widget.
    void SetOrigin(int x, int y);
    void SetClientSize(int width, int height);
    Point GetClientSize() const { return clientSize_; }
    Point GetAnchorPoint() const { return anchor_; }
    // Codes 1 start, 2 end, 3 centre, others keep the position.
    void SetAlign(int h, int v);
    void GetAlign(int& h, int& v) const;
    // At least 50 pixels of an extent stay on a screen extent.
    static int KeepOnScreen(int screenExtent, int extent, int coordinate);

    bool ContainsControl(const Control* control) const;
    // The widget of a design object that is still one of the project's
    // objects (compared by address, never dereferenced otherwise), else null.
    Control* ControlOf(const YRObject* object) const;
    // Depth first through the children.
    UI* FindChild(const std::string& name) const;
    UI* FindChildDirect(const std::string& name) const;
    UI* GetRoot();
    UI* GetParent() const { return parent_; }
    UIList& GetChildren() { return *children_; }
    const UIList& GetChildren() const { return *children_; }

    // Immediate delivery through the manager with this UI as target; loaded
    // UIs only.
    bool SendEvent(int id, int value, intptr_t data);
    // Immediate delivery through the current manager, no target.
    static bool SendEventToCurrent(int id, int value, intptr_t data);
    // ShowModal(true) on the child of that name; false when there is none.
    bool ShowChildModal(const std::string& name);

    // Queues a message box and shows it when the box is free. False when the
    // UI has no box (CreateMessageBoxUI gave none) or the request duplicates a
    // queued one or the one on screen. From a worker thread the request is
    // handed to the manager's thread and shown there (true: handed over).
    bool ShowMessageBox(const std::string& text, const std::string& tag, int mode, int value,
                        bool disableAncestors);
    UI* GetMessageBoxUI() const { return context_.MessageBox; }
    const std::deque<MessageBoxRequest>& GetMessageBoxQueue() const { return messageBoxes_; }

    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }
    const std::string& GetPrjFile() const { return prjFile_; }
    bool SaveLayout(const std::string& path);
    // Plays the dialog sound code for a button object unless it has its own.
    void PlayButtonSound(YRObject* object, int soundCode);

    // The process-wide class registry through which state files make their
    // screens. The registry takes the prototype; one of the same class name
    // is deleted and replaced.
    static void RegisterClass(std::unique_ptr<UI> prototype);
    // A new screen of the registered class of exactly that name, or null.
    static std::unique_ptr<UI> CreateByName(const std::string& className);
    // Deletes every prototype; every UI manager does it as it ends.
    static void ClearRegistry();

    UIManager* GetManager() const { return manager_; }
    YRProject& GetProject() { return *project_; }
    const YRProject& GetProject() const { return *project_; }
    const CreateContext& GetCreateContext() const { return context_; }
    int GetResult() const { return result_; }
    void SetResult(int result) { result_ = result; }
    bool IsLoaded() const { return loaded_; }
    bool IsClosing() const { return closing_; }
    bool IsFirstFrame() const { return firstFrame_; }
    void ClearFirstFrame() { firstFrame_ = false; }
    uint32_t GetLayerMask() const { return layerMask_; }
    void SetLayerMask(uint32_t mask) { layerMask_ = mask; }

    // Overridable slots.

    // save: writes the UI's state into node, an element named after its
    // class. Load: rebuilds the UI from such an element: its layout project
    // (binary, or XML when the file is not binary), names, position,
    // alignment, children and dialog roles; then OnCreate and the binding
    // run and the UI is listed with its manager (no OnSize). A load answers
    // false, changing nothing, for an element of another class, one without
    // a readable project, or a closing UI.
    virtual bool Serialize(MarkupNode& node, bool save);
    // Hides without the side effects of hiding, unloads, closes the children,
    // leaves the parent and hands the UI to the manager for deletion. Once.
    virtual void Close();
    virtual const char* GetClassName() const = 0;
    virtual std::unique_ptr<UI> CreateInstance() const = 0;
    // True when any of the Close, Ok, Cancel, Yes, No widgets is set.
    virtual bool HasDialogButtons() const;
    virtual void OnCreate(CreateContext* context);
    virtual void OnUnload();
    // Every frame while visible; dt 0 on the first frame after showing.
    virtual void Update(float dt);
    virtual void OnActivate(bool active);
    virtual void OnVisibleChanged(bool visible);
    virtual void OnEnable(bool enabled);
    // After the user dragged the UI.
    virtual void OnMoved(Point newPosition, Point oldPosition);
    // Clearing *allow drops the request.
    virtual void OnBeforeMessageBox(const MessageBoxRequest& request, bool* allow);
    virtual void OnMessageBoxResult(const MessageBoxRequest& request, int result);
    // The base answers the message box and shows the next queued one.
    virtual void OnChildClosed(UI* child, int result);
    virtual void OnEvent(const UIEvent& event, bool* handled);
    virtual void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, bool* handled);
    // Aligns again and keeps the UI on the screen.
    virtual void OnSize(int screenWidth, int screenHeight);
    // A dialog button: RecordDialogClick, then hides the UI.
    virtual void OnControlClick(Control* control);
    virtual void OnDrag(Control* control, int dx, int dy);
    // Setting *refuse keeps this UI and hides the one just shown.
    virtual void OnGroupPeerShown(UI* shown, bool* refuse);
    // The message box of this UI, made (and normally loaded) once; the base
    // has none. It becomes a child; the manager deletes it after it closes.
    virtual std::unique_ptr<MessageBoxUI> CreateMessageBoxUI();

protected:
    // What a dialog button's click does short of hiding: sets the result
    // (Close keeps it), plays the button's sound and runs the click handler
    // the button had before the UI bound it. For boxes that hide later (after
    // a fade).
    void RecordDialogClick(Control* control);

private:
    friend class UIList;
    // Close, Ok, Cancel, Yes, No.
    static constexpr int kDialogButtons = 5;

    bool FinishLoad(bool sendSize);
    bool SaveState(MarkupNode& node) const;
    bool LoadState(MarkupNode& node);
    // The object itself when the project still holds it, else null.
    const YRObject* OwnObject(const YRObject* object) const;
    void ScreenSize(int& width, int& height) const;
    MessageBoxUI* GetBox() const;
    // Offers the head of the queue to OnBeforeMessageBox and shows it.
    void ShowNextMessageBox(bool disableAncestors);

    UI* parent_ = nullptr;
    std::unique_ptr<UIList> children_;
    UIManager* manager_ = nullptr;
    std::unique_ptr<YRProject> project_;
    CreateContext context_;
    bool visible_ = false;
    bool enabled_ = false;
    bool modal_ = false;
    Point anchor_;
    Point clientSize_;
    uint32_t style_ = 0;
    int hAlign_ = 0;
    int vAlign_ = 0;
    int result_ = kResultNone;
    std::string name_;
    std::string prjFile_;
    uint32_t layerMask_ = 0;
    std::deque<MessageBoxRequest> messageBoxes_;
    std::vector<bool> savedEnabled_;
    bool loaded_ = false;
    bool closing_ = false;
    bool firstFrame_ = false;
    // The click handlers the dialog buttons had before the UI bound them.
    Control* boundButtons_[kDialogButtons] = {};
    ControlHandlers::Plain savedClicks_[kDialogButtons];
};
