#pragma once
#include "Vexo/base/loopwake.h"
#include "Vexo/base/point.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/display/shaperect.h"
#include "Vexo/ui/uievent.h"
#include "platform/windoweventsink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Clipboard;
class Control;
class GameCenter;
class Image;
class MainFrameHost;
class TextureCache;
class UIManager;
class glesDisplay;

// Everything one window needs to show screens: its 2-D display, its texture
// cache, its screen manager, its layout scale, its frame clock and its input
// routing. Exactly one context is current at a time; making one current
// publishes its display, screen manager and texture cache as the process-wide
// current ones, so screens, widgets and drawing work on the right window
// without being told. It is the GameForm's event sink: the form hands it
// every frame and every input event of its window.
//
// Main thread only, except Current / CurrentRef and Post, which any thread
// may call.
// Made with RefPtr<RTContext>::Adopt(new RTContext). Whatever thread lets go
// of the last reference, the teardown of the display, screens and textures
// runs on the thread that made the context (handed to MainThreadQueue when
// another thread let go), and GameForm's close tears them down earlier still,
// while the window's GL context is current.
class RTContext : public RefCountable, public WindowEventSink {
public:
    // The background every frame starts from: R 0x1B, G 0x1C, B 0x26, A 0xFF.
    static constexpr uint32_t kClearColour = 0xFF261C1Bu;
    // The layout's design width: scale = client width / kDesignWidth.
    static constexpr float kDesignWidth = 1920.0f;

    // Screen events (UIEvent ids) the context sends or posts. Pointer
    // positions travel packed (PackPoint).
    enum Event {
        kEventBack = 1,            // Escape with no focused widget: value 0
        kEventPointerDown = 14,    // value button, data position
        kEventPointerMove = 15,    // value button, data position
        kEventPointerUp = 16,      // value button, data position
        kEventRightUp = 17,        // data: the last stored position
        kEventWheel = 18,          // value position, data notches x 100 (one notch = 100)
        kEventKeyDown = 19,        // value key; only while no text control has focus
        kEventKeyUp = 20,          // value key; the same
        kEventText = 21,           // text: the typed UTF-8 text
        kEventKeyboardShown = 22,  // posted by the soft keyboard
        kEventKeyboardHidden = 23, // posted by the soft keyboard
        kEventTextFocus = 24,      // posted; see OnTextFocusChanged
        kEventScreenshot = 31,     // value 1 written, 0 failed; text the path
    };

    // Creates the display, the texture cache (with the image callback), the
    // screen manager (with the focus and caret callbacks) and, when the process
    // has none yet, the clipboard (with the menu callback).
    RTContext();
    ~RTContext() override;
    RTContext(const RTContext&) = delete;
    RTContext& operator=(const RTContext&) = delete;

    // The current context or null, read under the context lock. The raw
    // pointer is for the main thread; other threads take CurrentRef.
    static RTContext* Current();
    // The current context with a reference taken under the lock (null when
    // there is none or it is already going away).
    static RefPtr<RTContext> CurrentRef();
    // Publishes this context's display, screen manager, texture cache and
    // drag threshold and makes it the current one.
    void MakeCurrent();

    // With the window's GL context current: initialises the display on the
    // window at the client size, scales to it (fonts built), makes the
    // window's overlay screens (loading indicator, message box, clipboard
    // menu) and starts the clock.
    bool Init(int width, int height, void* window);
    // What makes a window's clipboard menu screen ("ClipboardMenuUI"), run by
    // Init with the window's screen manager current; the program sets it
    // before its first window. Without one a window has no menu.
    static void SetClipboardMenuMaker(std::function<void()> maker);
    // scale = width / 1920 on both axes; a new scale (or force) drops every
    // texture (each is rebuilt, rescaled, at its next draw) and rebuilds the
    // fonts; then the display and the screens take the new size, and last
    // the main frame places its strip and its active page again.
    void Resize(int width, int height, bool force);
    // Fonts of the program's face at the current scale: 256 x 256 glyph
    // surfaces, 500 cached texts.
    void RebuildFonts();
    // One frame: screens updated with the time since the last frame; then,
    // unless the picture would be the one already drawn, cleared to
    // kClearColour and drawn, and a pending screenshot is taken after.
    // Answers whether a picture was drawn. A picture is drawn when a frame
    // was asked for (RequestFrame, a window event, a screenshot), when what
    // the screens draw differs from the last picture (a fingerprint of the
    // drawing, taken by a pass that leaves GL alone once two pictures in a
    // row came out the same), or while a 3-D effect is on show. Once two
    // pictures came out the same the window rests: no pass runs until a
    // change is marked (ChangeMark: input, posted events and data, timers,
    // main-thread tasks, texture uploads, screens shown or closed, boards
    // reordered) or a rest check is due (SetRestCheckMs; none by default).
    // On a surface that keeps its pixels (SetKeepsPixels) a picture is drawn
    // only within the box of the tiles that changed.
    bool Tick();
    // At the end of a session: a second from now, once the screens that
    // follow have been drawn, the pictures and texts that no screen drew
    // since go, with the memory kept for large replies, the measured text
    // sizes and rendered glyphs, and the heap's free pages; the text atlas
    // keeps only its first page. All of it is rebuilt when next needed.
    void ReleaseUnshownSoon();
    // The next frame draws even if nothing changed (to read its pixels back,
    // say), and draws the whole window.
    void RequestFrame()
    {
        frameWanted_ = true;
        wholeWanted_ = true;
        LoopWake::Signal();
    }
    // Whether the window's surface still holds the last picture when the
    // next frame starts (a pbuffer, a window whose swaps preserve the back
    // buffer, or whose buffer age is 1). While it does, a frame draws only
    // the tiles of the window whose drawing changed since that picture: the
    // drawing is fingerprinted tile by tile first (FrameDigest), and the
    // frame is drawn once more scissored to the box around the changed
    // tiles. A frame after a new size, a lost picture or a live effect, and
    // one whose changes cover most of the window, draws it whole. The form
    // tells this before each of its frames; false by default.
    void SetKeepsPixels(bool keeps) { keepsPixels_ = keeps; }
    bool KeepsPixels() const { return keepsPixels_; }
    // The boxes the last drawn frame was kept to (surface pixels, top-left
    // origin; the whole surface for a whole frame, none when no tile
    // changed), and the box around them (empty for none).
    const std::vector<ShapeRect>& GetLastDrawnBoxes() const { return drawnBoxes_; }
    void GetLastDrawnBox(int& left, int& top, int& right, int& bottom) const;
    // Changes far apart are drawn as separate boxes, one pass each, at most
    // this many.
    static constexpr size_t kMaxBoxes = 3;
    // A frame whose changed tiles cover more than this share of the window
    // draws it whole.
    static constexpr float kMostOfWindow = 0.6f;
    // Process-wide: every frame draws, changed or not.
    static void SetDrawEveryFrame(bool every);
    static bool DrawsEveryFrame();
    // Process-wide: a window at rest with no change marked still takes a
    // fingerprint this often, for a screen whose per-frame update changed
    // what it shows without marking it; 0: never. Never by default: every
    // change marks what it changed (a screen's timer that reorders or
    // rebuilds what it shows marks it; one that finds nothing new does not),
    // and a pass over the whole window each second to find that out cost
    // more than the rest of an idle window's work together.
    static constexpr uint32_t kRestCheckMs = 0;
    static void SetRestCheckMs(uint32_t ms);
    // Pictures drawn since the context was made, and whether the last frame drew.
    uint64_t GetPictureCount() const { return pictures_; }
    // Frames built since the context was made: passes over the screens'
    // drawing, fingerprint-only passes included. A window at rest builds none.
    uint64_t GetBuiltFrames() const { return builtFrames_; }
    bool DrewLastFrame() const { return drewLast_; }
    // Releases everything that needs the window's GL context (screens,
    // textures, fonts, the display) while it is still current; also stops
    // being current. Called by the form's close; safe to call twice.
    void Shutdown();

    // Input, routed to the widgets and the screens. Each answers whether a
    // screen handled the event it sent (false where none is sent).
    bool OnText(const std::string& text);
    bool OnKeyDown(int key);
    bool OnKeyUp(int key);
    bool OnMouseDown(int button, int x, int y);
    bool OnMouseMove(int button, int x, int y);
    bool OnMouseUp(int button, int x, int y);
    bool OnDoubleClick(int button, int x, int y);
    bool OnRightDoubleClick(int button, int x, int y);
    bool OnRightButtonUp();
    bool OnWheel(int x, int y, float notches);
    // Id 1 while a widget has the keyboard focus only drops the focus
    // (handled); anything else is sent to the screens.
    bool OnBack(int id, int value, intptr_t data);
    // The posting twin of OnBack.
    void PostEvent(int id, int value, intptr_t data);
    // Any thread: queues the event for this window's screens, delivered by
    // the next frame's update. Once the window has closed the event is
    // dropped and the answer is false. Workers post through this, never
    // through GetUIManager, whose manager the window's close takes away.
    bool Post(UIEvent event);
    // One event of the window, turned into the calls above: Escape is OnBack
    // (1), typed control characters are dropped, a single right press reaches
    // nobody, a wheel notch of 120 is one notch, a minimised size is ignored.
    void HandleWindowEvent(const WindowEvent& event);

    // Screenshot of a client rectangle (left, top, right, bottom) of the
    // current GL surface into a PNG or JPEG file chosen by the extension.
    bool CaptureScreen(int left, int top, int right, int bottom, const std::string& path);
    // Takes that screenshot after the next frame and sends event 31.
    void RequestScreenshot(int left, int top, int right, int bottom, const std::string& path);

    // Suspended: frames do nothing; the display and the textures are let go.
    void Pause();
    void Resume();
    // Frozen: screens are updated with a time step of 0.
    void Freeze(bool frozen) { frozen_ = frozen; }
    bool IsFrozen() const { return frozen_; }
    bool IsSuspended() const { return suspended_; }
    // Clears frozen and starts timing frames from now.
    void StartClock();

    // Callbacks working on the current context; they do nothing without one.
    // kind 0: image just read from its file again (rescaled to the layout
    // scale unless kept or the scale is 1); kind 1: image leaving the cache.
    static void OnImageLoaded(int kind, Image* image);
    // The widget manager's focus change: a text control gaining the focus
    // becomes the current text control, event 24 is posted (value 1, data and
    // object the control) and the soft keyboard shown. Null: unless the
    // current text control's input type is negative, the keyboard is hidden,
    // event 24 is posted (value 0, data and object the control that lost the
    // focus) and the current text control forgotten.
    static void OnTextFocusChanged(Control* control);
    // The caret of the focused text control moved: the soft keyboard again.
    static void OnCaretMoved(Control* control, int caret);
    // The clipboard's menu for a text control: shows the "ClipboardMenuUI"
    // screen of the current context for it, when there is one.
    static void ShowClipboardMenu(Control* control);

    // Pointer positions in event values and data: x in the low 16 bits, y in
    // the high 16 bits, each signed.
    static int32_t PackPoint(int x, int y);
    static Point UnpackPoint(intptr_t packed);
    // The distance a pointer must travel before a press becomes a drag:
    // trunc(10 x scale) of the current context.
    static int DragThresholdX();
    static int DragThresholdY();

    // Main thread: the window's parts, null once it has closed.
    glesDisplay* GetDisplay() const { return display_.get(); }
    UIManager* GetUIManager() const { return uiManager_.get(); }
    TextureCache* GetTextureCache() const { return textureCache_.get(); }
    // The clipboard this context made (null when another one already served).
    Clipboard* GetClipboard() const { return clipboard_.get(); }
    void* GetWindow() const { return window_; }
    float GetScaleX() const { return scaleX_; }
    float GetScaleY() const { return scaleY_; }
    Point GetPointer() const { return pointer_; }
    Control* GetFocusedText() const { return focusedText_.Get(); }
    // Frames per second over the last full second of frames.
    float GetFps() const { return fps_; }
    // The GameForm showing this context, while it shows it.
    GameForm* GetForm() const { return form_; }
    // The window's main frame while it exists; the frame registers itself
    // when it is created and leaves when it unloads.
    MainFrameHost* GetMainFrame() const { return mainFrame_; }
    void SetMainFrame(MainFrameHost* frame) { mainFrame_ = frame; }
    // The data-service instance made for this window, or null. The instance
    // stores itself here when it is made; whoever owns it (the application
    // core) deletes it, and its destructor calls ForgetGameCenter, which
    // clears it from every live context (a context may be gone first).
    GameCenter* GetGameCenter() const;
    void SetGameCenter(GameCenter* center);
    static void ForgetGameCenter(const GameCenter* center);

    // WindowEventSink: the form's frames, input and close.
    void OnMakeCurrent(GameForm& form) override;
    void OnWindowEvent(GameForm& form, const WindowEvent& event) override;
    void OnFrame(GameForm& form) override;
    bool FrameDrawn() override { return drewLast_; }
    void OnPictureLost(GameForm&) override { RequestFrame(); }
    void OnClosing(GameForm& form) override;

private:
    // What needs the GL context (or the screens' thread) to go away.
    struct Parts;

    bool Send(int id, int value, intptr_t data);
    // The loading indicator and the window's own message box.
    void CreateOverlayScreens();
    // Widget input, then the screen event unless a text control has the focus.
    bool RouteKey(int widgetInput, int eventId, int key);
    // The screen event first; the left button's widget input when no screen took it.
    bool RoutePointer(int widgetInput, int eventId, int button, int x, int y);
    // Whether the frame about to be built may draw only what changed.
    bool MayLimitFrame(int width, int height) const;
    // The boxes (surface pixels) around the tiles fingerprinted by the pass
    // just ended that differ from the picture shown; false when they cover
    // most of the window. None when no tile differs.
    bool ChangedBoxes(int width, int height, std::vector<ShapeRect>& boxes) const;
    // After a picture drawn whole or within the changed boxes: its tiles are
    // those shown.
    void KeepShownTiles(int width, int height, const std::vector<uint64_t>& tiles);
    // Moves the parts out of the context, for their teardown.
    std::unique_ptr<Parts> TakeParts();

    std::unique_ptr<glesDisplay> display_;
    // Read by other threads (Post) under postLock_; changed only under it.
    // postLock_ comes before the manager's own lock, never after it.
    std::unique_ptr<UIManager> uiManager_;
    std::mutex postLock_;
    std::unique_ptr<TextureCache> textureCache_;
    std::unique_ptr<Clipboard> clipboard_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    Point pointer_;
    uint32_t lastTick_ = 0;
    void* window_ = nullptr;
    GameForm* form_ = nullptr;
    MainFrameHost* mainFrame_ = nullptr;
    // Written and read under the context lock: a data-service instance may
    // go away on any thread.
    GameCenter* gameCenter_ = nullptr;
    RefPtr<Control> focusedText_;
    float seconds_ = 0.0f;
    int frames_ = 0;
    float fps_ = 0.0f;
    bool frozen_ = false;
    bool suspended_ = false;
    bool screenshotPending_ = false;
    // Frame skipping: a frame is asked for; the last two pictures had the same
    // fingerprint (frames take a fingerprint first); the last picture's.
    bool frameWanted_ = true;
    // The next frame draws the whole window (asked for, a new size, a lost
    // picture); the frames after a new size that draw it whole in any case
    // (the surface takes its new size at a swap).
    bool wholeWanted_ = true;
    int wholeFrames_ = 0;
    bool keepsPixels_ = false;
    // The tiles of the picture on the surface, as fingerprinted (empty: not
    // known), and whether the surface may hold older pixels than the last
    // picture's outside the boxes it drew.
    std::vector<uint64_t> shownTiles_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool staleTiles_ = false;
    // The tiles of a frame's fingerprint pass, kept while the frame draws.
    std::vector<uint64_t> frameTiles_;
    std::vector<ShapeRect> drawnBoxes_;
    bool quiet_ = false;
    bool wokeLastFrame_ = false;
    uint64_t digest_ = 0;
    uint64_t pictures_ = 0;
    uint64_t builtFrames_ = 0;
    // The change generation the last built frame saw, and when it was built.
    uint64_t markSeen_ = 0;
    uint32_t lastBuilt_ = 0;
    // After a picture, one fingerprint pass more, unmarked.
    bool checkNext_ = false;
    bool drewLast_ = false;
    // Textures unused this long go; the check runs this often.
    static constexpr uint32_t kIdleTextureMs = 60000;
    static constexpr uint32_t kHousekeepingMs = 10000;
    // A window that never rests a whole housekeeping round trims the heap
    // this often.
    static constexpr uint32_t kBusyTrimMs = 60000;
    // After screens were deleted, the heap is trimmed at most this often.
    static constexpr uint32_t kClosedTrimMs = 1000;
    uint32_t lastHousekeeping_ = 0;
    uint32_t lastTrim_ = 0;
    // The picture count at the last trim (a window at rest trims once) and
    // at the last housekeeping (none drawn since: the window rested).
    uint64_t picturesAtTrim_ = 0;
    uint64_t picturesAtHousekeeping_ = 0;
    uint64_t deletedSeen_ = 0;
    bool trimWanted_ = false;
    // ReleaseUnshownSoon: asked for, and when.
    static constexpr uint32_t kUnshownMs = 1000;
    bool releaseUnshown_ = false;
    uint32_t releaseUnshownAt_ = 0;
    int screenshotRect_[4] = {};
    std::string screenshotPath_;
    std::thread::id thread_ = std::this_thread::get_id();
};
