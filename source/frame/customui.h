#pragma once
#include "Vexo/base/color.h"
#include "Vexo/base/point.h"
#include "Vexo/display/shaperect.h"
#include "Vexo/ui/ui.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

class Control;
class Image;
class ScrollBar;
class UI_FadeCtrl;
class UI_ScrollCtrl;
class UI_SlideCtrl;

// The base of every screen: opened from its layout file ("<class>.xml" in
// lower case), fitted into the window from a 1920 x 1024 design (letterbox,
// per-control scaling, anchoring, font and metric scaling, the design
// values restored before every fit), a background painted from the layout's
// "BasePanel", fade and slide transitions with "back" navigation, drag
// scrolling of the whole screen and of lists, wheel scrolling of registered
// panels, the focused text control, and the standard error box.
//
//     class LoginUI : public CustomUI {
//         const char* GetClassName() const override { return "LoginUI"; }
//         std::unique_ptr<UI> CreateInstance() const override { ... }
//         std::string GetLayoutFile() const override { return "loginui.xml"; }
//     };
//     auto* login = new LoginUI;
//     if (!login->Open(true)) ...;   // closed and deleted by the manager
//
// Main thread only.
class CustomUI : public UI {
public:
    // Fade states.
    enum { kFadeNone = 0, kFadingIn = 1, kFadingOut = 2 };
    // Pending transitions.
    enum { kPendingNone = 0, kPendingShow = 1, kPendingBack = 2 };
    static constexpr int kNoScrollLimit = 0xFFFF;

    explicit CustomUI(const std::string& name = std::string());
    ~CustomUI() override;

    // Controllers, made on first use.
    UI_ScrollCtrl* GetDragScroller();
    // Presses and moves over control go to the drag scroller (a list or
    // panel that scrolls by dragging and acts on a tap).
    void BindDragScrolling(Control* control);
    // The same for a control with a bar of its own: each press first binds
    // the drag scroller to bar (see PressDragOn).
    void BindDragScrolling(Control* control, ScrollBar* bar);
    // Binds the drag scroller to bar, its motion reset, and presses it at
    // (x, y); nothing without a bar.
    void PressDragOn(ScrollBar* bar, int x, int y);
    // Ends a drag of the drag scroller at (x, y); true when it was a tap: the
    // pointer travelled no further than the drag threshold.
    bool ReleaseDrag(int x, int y);
    UI_FadeCtrl* GetFadeCtrl();
    UI_SlideCtrl* GetSlideCtrl();
    UI_ScrollCtrl* GetPanelScroller() const { return panelScroller_.get(); }
    // A wheel over area scrolls bar (first registered wins).
    void RegisterWheelPanel(Control* area, ScrollBar* bar);
    void SetPanelScrollLocked(bool locked);
    // Whether the panel scroller's bar moved at least twice the drag
    // threshold away from position; false without one.
    bool PanelScrolledFrom(int position) const;
    // Adds dy to Top of every layout control that lies inside rect.
    void ShiftControlsInRect(const ShapeRect& rect, int dy);
    // The screen takes exactly w x h from now on.
    void ResizeTo(int w, int h);
    void MoveToAndRemember(int x, int y);
    Point GetRememberedPosition() const { return remembered_; }
    void MoveToDefaultPosition();
    // Records a hosting frame other than the main frame; answers the main
    // frame's screen (null without one).
    CustomUI* SetOwnerFrame(CustomUI* frame);
    CustomUI* GetOwnerFrame() const { return ownerFrame_; }
    // Fades out, then shows the parent again (fading in at 5.0).
    void GoBack();
    // Fades out, then shows target (fading in at 2.0).
    void FadeOutAndShow(UI* target);
    // The layout's control of that name; null when the layout has none.
    // Neither binds nor reports: for reading a control's place at run time
    // (screens bind their controls with Bind<T> in OnCreate).
    Control* GetWidget(const char* name) const;
    // The standard box for a server error code; silent for codes <= 0, 401,
    // 912, 943, 9038 and 9050.
    void ShowErrorCode(int code);
    static bool IsSilentErrorCode(int code);

    int GetFadeState() const { return fadeState_; }
    int GetPendingTransition() const { return pending_; }
    int GetScrollLimit() const { return scrollLimit_; }
    void SetScrollLimit(int limit) { scrollLimit_ = limit; }
    Control* GetFocusedTextControl() const { return focusedText_; }
    Control* GetBackgroundControl() const { return background_; }
    Point GetLetterboxOffset() const { return letterbox_; }
    Point GetDesignSize() const { return designSize_; }
    const ShapeRect& GetDesignRect() const { return designRect_; }
    void SetScaleLayout(bool scale) { scaleLayout_ = scale; }
    bool GetScaleLayout() const { return scaleLayout_; }
    // Whether a host gave the screen its size (ResizeTo) rather than the window.
    bool IsSizedByHost() const { return resized_; }
    // For a chart screen that tiles its host's area with another: sized by the
    // host to a shape taller than its layout's, it is stretched on both axes to
    // fill that size instead of fitted to the width with a band left blank at
    // its foot (through which whatever lies behind it would show).
    void SetFillHostArea(bool fill) { fillHostArea_ = fill; }
    // For a list-like screen a host sized lower than its tall design: stretched
    // on both axes its rows would be lower than their fonts (which follow the
    // width), so the layout is fitted to the width on both axes instead and the
    // caller gives the height left to its scrolling part. True when it refitted.
    bool FitToWidthWhenLow(int width, int height);

    // UI slots.
    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnActivate(bool active) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    // A CMessageBoxUI loaded from "messageboxui.xml", or null.
    std::unique_ptr<MessageBoxUI> CreateMessageBoxUI() override;

    // Screen slots.
    // Loads the layout, activates when asked, marks the screen loaded; a
    // layout that does not load closes the screen (false).
    virtual bool Open(bool activate);
    virtual bool IsLoaded() const { return opened_; }
    virtual std::string GetLayoutFile() const = 0;
    // h, v: 1 in from the left/top, 2 out to the left/top, 3 in from the
    // right/bottom, 4 out to the right/bottom; speed scales the distance.
    virtual void Slide(int horizontal, int vertical, float speed, bool hideWhenDone);
    virtual void FadeIn(bool hideWhenDone);
    virtual void FadeOut(bool hideWhenDone);
    virtual bool IsSliding() const;
    virtual void HideAllChildren();
    virtual void Relayout() {}
    // null unbinds the whole-screen scroller.
    virtual void AttachScroller(ScrollBar* bar);
    virtual Point GetDefaultPosition();
    // Twice the focused text control's height, 0 without one.
    virtual int GetFocusedTextHeight() const;

protected:
    // The layout's control with this screen as its event listener; a name
    // the layout lacks is reported on stderr.
    Control* BindWidget(const char* name);
    // The layout's control as the type the screen expects, with this screen
    // as its listener; a missing or mistyped control is reported on stderr
    // and gives null. Every screen looks up its layout's controls this way.
    template <class T = Control>
    T* Bind(const char* name)
    {
        return Typed<T>(BindWidget(name), name);
    }
    template <class T = Control>
    T* Bind(const std::string& name)
    {
        return Bind<T>(name.c_str());
    }
    // Bind, and the control (found, even of another type) is hidden.
    template <class T = Control>
    T* HiddenWidget(const char* name)
    {
        return Typed<T>(HideFound(BindWidget(name)), name);
    }
    template <class T = Control>
    T* HiddenWidget(const std::string& name)
    {
        return HiddenWidget<T>(name.c_str());
    }
    // Bind for a control that only some of the screen's layouts have (a base
    // class whose subclasses' layouts differ): a missing one is no fault and
    // is not reported; a mistyped one still is.
    template <class T = Control>
    T* BindOptional(const char* name)
    {
        return Typed<T>(BindIfFound(name), name);
    }
    template <class T = Control>
    T* BindOptional(const std::string& name)
    {
        return BindOptional<T>(name.c_str());
    }
    // The window's layout scale (client width / 1920), 1 without a context.
    static float ContextScale();
    // The size the layout is fitted from (the "BasePanel" size by default).
    void SetDesignSize(int width, int height) { designSize_ = Point(width, height); }
    // A scroller set up as the drag scroller is, for a second list that
    // scrolls on its own.
    std::unique_ptr<UI_ScrollCtrl> MakeDragScroller();

private:
    // control as T; a control of another type is reported and gives null.
    template <class T>
    T* Typed(Control* control, const char* name) const
    {
        T* typed = dynamic_cast<T*>(control);
        if (control && !typed)
            ReportMistyped(name);
        return typed;
    }
    void ReportMistyped(const char* name) const;
    // control hidden; null stays null.
    static Control* HideFound(Control* control);
    // BindWidget without the report of a missing control.
    Control* BindIfFound(const char* name);

    struct WheelPanel {
        Control* area = nullptr;
        ScrollBar* bar = nullptr;
    };

    void PaintBackground(Control* panel);
    bool HandlePointer(const UIEvent& event);
    bool HandleWheel(const UIEvent& event);
    bool HandleTextFocus(const UIEvent& event);
    // Escape on a modal dialog presses its "CancelButton", as a click would;
    // false when the screen is not modal or has no usable cancel button.
    bool CancelOnBack();
    void FinishTransition();
    // The area presses of the panel scroller must start in.
    ShapeRect PanelHitRect() const;
    void ScreenSize(int& w, int& h) const;
    // The height the layout's controls take below the screen's top, as
    // designed.
    int DesignContentHeight() const;

    Control* background_ = nullptr;
    bool opened_ = false;
    bool fitWidth_ = true;
    bool scaleLayout_ = true;
    bool resized_ = false;
    bool fillHostArea_ = false;
    Image* backgroundImage_ = nullptr;
    Color backgroundColor_{0.0f, 0.0f, 0.0f, 1.0f};
    std::unique_ptr<UI_SlideCtrl> slide_;
    std::unique_ptr<UI_FadeCtrl> fade_;
    std::unique_ptr<UI_ScrollCtrl> dragScroller_;
    std::unique_ptr<UI_ScrollCtrl> panelScroller_;
    int fadeState_ = kFadeNone;
    int pending_ = kPendingNone;
    UI* target_ = nullptr;
    CustomUI* ownerFrame_ = nullptr;
    int scrollLimit_ = kNoScrollLimit;
    Control* focusedText_ = nullptr;
    Point letterbox_;
    Point designSize_{1920, 1024};
    ShapeRect designRect_;
    int contentHeight_ = 0;
    Point remembered_;
    std::deque<WheelPanel> wheelPanels_;
    // BitLabel index paddings as designed: a float property that the kept
    // design values do not restore.
    std::unordered_map<const YRObject*, float> indexPaddings_;
};
