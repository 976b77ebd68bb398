#include "source/frame/rtcontext.h"

#include <functional>

#include "Vexo/base/clock.h"
#include "Vexo/base/cslock.h"
#include "Vexo/display/changemark.h"
#include "Vexo/display/framedigest.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/glestextatlas.h"
#include "Vexo/display/image.h"
#include "Vexo/display/jpegfile.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/display/shapefontwin32ex.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/markup/nodearena.h"
#include "Vexo/ui/clipboard.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/edit.h"
#include "platform/gameform.h"
#include "platform/heaprelease.h"
#include "source/frame/clipboardmenuscreen.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/customui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/loadingui.h"
#include "source/frame/mainframehost.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/softkeyboardimp.h"

#include <GLES/gl.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

const int kFontSurfaceSide = 256;
const int kTextCacheSize = 500;
const float kDragThresholdPixels = 10.0f;
const int kJpegQuality = 90;
const int kEscapeKey = 27;

// Function-local statics: contexts may be made and released while other
// statics are built or torn down.
CS_Lock& ContextLock()
{
    static CS_Lock lock;
    return lock;
}

std::atomic<RTContext*>& CurrentContext()
{
    static std::atomic<RTContext*> current{nullptr};
    return current;
}

// Every context between its construction and its destruction, under the
// context lock, so that a dying data-service instance can clear itself from
// them without touching a context that is already gone.
std::vector<RTContext*>& LiveContexts()
{
    // Never destroyed: contexts held by other statics end after this file's.
    static auto* live = new std::vector<RTContext*>;
    return *live;
}

std::atomic<int> g_dragThreshold{static_cast<int>(kDragThresholdPixels)};

// What the soft keyboard and the clipboard menu need of a text control.
struct TextControlState {
    std::string text;
    int caret = 0;
    int inputType = 0;
};

TextControlState ReadTextControl(Control* control)
{
    TextControlState state;
    if (auto* edit = dynamic_cast<Edit*>(control)) {
        state.text = edit->GetText();
        state.caret = edit->GetCaret();
        state.inputType = edit->InputType;
    }
    return state;
}

}  // namespace

// The parts of a context that need its thread (and, for the textures and
// fonts, its GL context) to go away, in the order they must go: the screens
// first (they hold widgets that draw with textures and fonts), then the
// clipboard, the texture cache and the display.
struct RTContext::Parts {
    ~Parts()
    {
        if (textureCache)
            textureCache->SetImageCallback(nullptr);
        if (uiManager) {
            ControlManager& controls = uiManager->GetControlManager();
            controls.SetFocusChangedCallback(nullptr);
            controls.SetCaretMovedCallback(nullptr);
        }
        if (clipboard)
            clipboard->SetMenuCallback(nullptr);
        focusedText.Reset();
        uiManager.reset();
        clipboard.reset();
        textureCache.reset();
        if (display)
            display->Shutdown();
        display.reset();
    }

    bool IsEmpty() const { return !display && !textureCache && !clipboard && !uiManager && !focusedText; }

    std::unique_ptr<glesDisplay> display;
    std::unique_ptr<TextureCache> textureCache;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<UIManager> uiManager;
    RefPtr<Control> focusedText;
};

RTContext::RTContext()
{
    {
        CS_Lock::Guard guard(ContextLock());
        LiveContexts().push_back(this);
    }
    display_ = std::make_unique<glesDisplay>();
    textureCache_ = std::make_unique<TextureCache>();
    textureCache_->SetImageCallback(&RTContext::OnImageLoaded);
    uiManager_ = std::make_unique<CustomUIManager>();
    ControlManager& controls = uiManager_->GetControlManager();
    controls.SetFocusChangedCallback([](Control* control) { RTContext::OnTextFocusChanged(control); });
    controls.SetCaretMovedCallback([](Control* control, int caret) { RTContext::OnCaretMoved(control, caret); });
    // One clipboard serves the process: a second window uses the first one's,
    // so closing it never leaves the main window without one.
    if (!Clipboard::Get()) {
        clipboard_ = Clipboard::Create();
        clipboard_->SetMenuCallback(&RTContext::ShowClipboardMenu);
    } else if (!Clipboard::Get()->GetMenuCallback()) {
        // The process's own clipboard (the X11 one) asks the menu too.
        Clipboard::Get()->SetMenuCallback(&RTContext::ShowClipboardMenu);
    }
}

namespace {

std::function<void()>& ClipboardMenuMaker()
{
    static std::function<void()> maker;
    return maker;
}

} // namespace

void RTContext::SetClipboardMenuMaker(std::function<void()> maker) { ClipboardMenuMaker() = std::move(maker); }

RTContext::~RTContext()
{
    {
        CS_Lock::Guard guard(ContextLock());
        RTContext* self = this;
        CurrentContext().compare_exchange_strong(self, nullptr);
        auto& live = LiveContexts();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    std::unique_ptr<Parts> parts = TakeParts();
    if (std::this_thread::get_id() == thread_ || parts->IsEmpty())
        return;
    // The last reference went on another thread (a request finishing on a
    // worker, say): screens, textures and fonts go on the context's own thread.
    std::shared_ptr<Parts> handed(std::move(parts));
    MainThreadQueue::Post([handed]() mutable { handed.reset(); });
}

RTContext* RTContext::Current()
{
    CS_Lock::Guard guard(ContextLock());
    return CurrentContext().load(std::memory_order_acquire);
}

RefPtr<RTContext> RTContext::CurrentRef()
{
    CS_Lock::Guard guard(ContextLock());
    // RefPtr takes its reference only while the count is above 0.
    return RefPtr<RTContext>(CurrentContext().load(std::memory_order_acquire));
}

void RTContext::MakeCurrent()
{
    CS_Lock::Guard guard(ContextLock());
    ShapeDisplay::SetCurrent(display_.get());
    UIManager::SetCurrent(uiManager_.get());
    TextureCache::SetCurrent(textureCache_.get());
    g_dragThreshold.store(static_cast<int>(scaleY_ * kDragThresholdPixels));
    CurrentContext().store(this, std::memory_order_release);
}

bool RTContext::Init(int width, int height, void* window)
{
    if (!display_)
        return false;
    window_ = window;
    bool ok = display_->Init(window, width, height);
    Resize(width, height, true);
    CreateOverlayScreens();
    StartClock();
    return ok;
}

void RTContext::CreateOverlayScreens()
{
    // Screens belong to the manager current when they are made.
    UIManager* previous = UIManager::GetCurrent();
    UIManager::SetCurrent(uiManager_.get());
    auto* loading = new LoadingUI;
    if (loading->Open(false))
        loading->SetStyle(UI::kStyleTopmost, true);
    // A layout that does not load closes the screen; the manager deletes it.
    auto* box = new CMessageBoxUI;
    if (!box->Load(box->GetLayoutFile()))
        box->Close();
    // The clipboard menu comes from the dialogs, above this layer.
    if (ClipboardMenuMaker())
        ClipboardMenuMaker()();
    UIManager::SetCurrent(previous);
}

void RTContext::Resize(int width, int height, bool force)
{
    if (!display_ || width <= 0 || height <= 0)
        return;
    float scale = static_cast<float>(width) / kDesignWidth;
    bool changed = scale != scaleX_ || scale != scaleY_;
    scaleX_ = scale;
    scaleY_ = scale;
    if (CurrentContext().load(std::memory_order_acquire) == this)
        g_dragThreshold.store(static_cast<int>(scaleY_ * kDragThresholdPixels));
    if (force || changed) {
        textureCache_->ReleaseTextures();
        RebuildFonts();
    }
    display_->SetSize(width, height);
    display_->Resize(nullptr);
    // The surface takes its new size at a swap: this frame and the next
    // draw the whole window.
    wholeWanted_ = true;
    wholeFrames_ = 2;
    uiManager_->SetScreenSize(width, height);
    if (mainFrame_)
        if (CustomUI* frame = mainFrame_->GetFrameScreen())
            frame->Relayout();
}

GameCenter* RTContext::GetGameCenter() const
{
    CS_Lock::Guard guard(ContextLock());
    return gameCenter_;
}

void RTContext::SetGameCenter(GameCenter* center)
{
    CS_Lock::Guard guard(ContextLock());
    gameCenter_ = center;
}

void RTContext::ForgetGameCenter(const GameCenter* center)
{
    if (!center)
        return;
    CS_Lock::Guard guard(ContextLock());
    for (RTContext* context : LiveContexts())
        if (context->gameCenter_ == center)
            context->gameCenter_ = nullptr;
}

void RTContext::RebuildFonts()
{
    if (!display_)
        return;
    display_->ReleaseFonts();
    display_->ClearListeners();
    display_->AddListener(std::make_unique<ShapeFontWin32Ex>());
    display_->SetTextScale(scaleX_, scaleY_);
    display_->InitFonts(kFontSurfaceSide, kFontSurfaceSide, kTextCacheSize);
}

namespace {
std::atomic<bool> g_drawEveryFrame{false};
std::atomic<uint32_t> g_restCheckMs{RTContext::kRestCheckMs};
}  // namespace

void RTContext::SetDrawEveryFrame(bool every) { g_drawEveryFrame = every; }

void RTContext::SetRestCheckMs(uint32_t ms) { g_restCheckMs = ms; }

bool RTContext::DrawsEveryFrame() { return g_drawEveryFrame; }

void RTContext::ReleaseUnshownSoon()
{
    releaseUnshown_ = true;
    releaseUnshownAt_ = Clock::TickMs();
}

bool RTContext::MayLimitFrame(int width, int height) const
{
    return keepsPixels_ && !wholeWanted_ && wholeFrames_ == 0 && !shownTiles_.empty() && width == shownWidth_ &&
           height == shownHeight_;
}

bool RTContext::ChangedBoxes(int width, int height, std::vector<ShapeRect>& boxes) const
{
    boxes.clear();
    const std::vector<uint64_t>& tiles = FrameDigest::Tiles();
    const int columns = FrameDigest::TileColumns();
    const int rows = FrameDigest::TileRows();
    if (tiles.size() != shownTiles_.size() || columns <= 0 || rows <= 0)
        return false;
    const int side = FrameDigest::kTileSide;
    // Bands of rows of tiles with changes, each as wide as its changes.
    for (int r = 0; r < rows; ++r) {
        int c0 = columns, c1 = -1;
        for (int c = 0; c < columns; ++c) {
            const size_t i = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
            if (tiles[i] != shownTiles_[i]) {
                c0 = std::min(c0, c);
                c1 = c;
            }
        }
        if (c1 < 0)
            continue;
        const ShapeRect row(c0 * side, r * side, (c1 + 1) * side, (r + 1) * side);
        if (!boxes.empty() && boxes.back().bottom == row.top) {
            ShapeRect& band = boxes.back();
            band = ShapeRect(std::min(band.left, row.left), band.top, std::max(band.right, row.right), row.bottom);
        } else {
            boxes.push_back(row);
        }
    }
    // Each box costs a pass over the screens' drawing: neighbours whose
    // joint box is at most twice their own pixels go as one, and there are
    // never more than kMaxBoxes.
    auto area = [](const ShapeRect& r) { return static_cast<int64_t>(r.Width()) * static_cast<int64_t>(r.Height()); };
    auto joined = [](const ShapeRect& a, const ShapeRect& b) {
        return ShapeRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                         std::max(a.bottom, b.bottom));
    };
    for (;;) {
        size_t best = boxes.size();
        int64_t bestCost = 0;
        for (size_t i = 0; i + 1 < boxes.size(); ++i) {
            const int64_t cost = area(joined(boxes[i], boxes[i + 1])) - area(boxes[i]) - area(boxes[i + 1]);
            if (best == boxes.size() || cost < bestCost) {
                best = i;
                bestCost = cost;
            }
        }
        if (best == boxes.size())
            break;
        const bool cheap = bestCost <= area(boxes[best]) + area(boxes[best + 1]);
        if (!cheap && boxes.size() <= kMaxBoxes)
            break;
        boxes[best] = joined(boxes[best], boxes[best + 1]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    int64_t total = 0;
    for (ShapeRect& box : boxes) {
        box.right = std::min(box.right, width);
        box.bottom = std::min(box.bottom, height);
        total += area(box);
    }
    return static_cast<double>(total) <= kMostOfWindow * static_cast<double>(width) * static_cast<double>(height);
}

void RTContext::KeepShownTiles(int width, int height, const std::vector<uint64_t>& tiles)
{
    staleTiles_ = false;
    // A live effect's drawing is not fingerprinted: what it leaves on the
    // surface is not known.
    if (FrameDigest::WasLive() || tiles.empty()) {
        shownTiles_.clear();
        return;
    }
    // Drawn whole, or within boxes around every tile that differs from the
    // picture shown: the surface now shows the picture of these tiles.
    shownTiles_ = tiles;
    shownWidth_ = width;
    shownHeight_ = height;
}

void RTContext::GetLastDrawnBox(int& left, int& top, int& right, int& bottom) const
{
    left = top = right = bottom = 0;
    for (const ShapeRect& box : drawnBoxes_) {
        const bool first = left == right;
        left = first ? box.left : std::min(left, box.left);
        top = first ? box.top : std::min(top, box.top);
        right = first ? box.right : std::max(right, box.right);
        bottom = first ? box.bottom : std::max(bottom, box.bottom);
    }
}

bool RTContext::Tick()
{
    drewLast_ = false;
    if (suspended_ || !display_)
        return false;
    // The text atlas's first page starts short, so that the first picture is
    // not held up making a whole one; the turn after it makes it whole,
    // while the first screen waits on its request, so that the screens that
    // follow (the sign-in's many texts) do not grow it step by step in their
    // first frames.
    if (pictures_ > 0)
        display_->GrowTextAtlasWhole();
    uint32_t now = Clock::TickMs();
    ++frames_;
    // Unsigned difference: right across the wrap of the millisecond clock.
    float dt = static_cast<float>(static_cast<uint32_t>(now - lastTick_)) / 1000.0f;
    seconds_ += dt;
    if (seconds_ >= 1.0f) {
        fps_ = static_cast<float>(frames_) / seconds_;
        seconds_ = 0.0f;
        frames_ = 0;
    }
    uiManager_->Update(frozen_ ? 0.0f : dt);
    lastTick_ = now;
    // Every little while the pictures and texts of screens no longer shown
    // give their textures back, and the heap's free pages go back to the system: at
    // once when the window is at rest, else now and then (a live page or an
    // effect never rests, and a screen closed behind it freed its memory all
    // the same). Screens just deleted (a page left, the session signed out)
    // freed much at once: their pages go back with this frame, however busy
    // the window, at most once a second.
    const uint64_t deleted = uiManager_->DeletedScreens();
    if (deleted != deletedSeen_) {
        deletedSeen_ = deleted;
        trimWanted_ = true;
    }
    if (static_cast<uint32_t>(now - lastHousekeeping_) >= kHousekeepingMs) {
        lastHousekeeping_ = now;
        textureCache_->ReleaseIdleTextures(kIdleTextureMs);
        display_->ReleaseIdleTexts(kIdleTextureMs);
        // So does the memory kept from large replies that none took again.
        NodeArena::ReleaseKept(kIdleTextureMs);
        // Once the window has rested a whole round, after its last picture;
        // else (pictures every second or every frame) once a minute. A heap
        // trimmed between pictures a second apart only hands the next
        // picture's pages back and forth.
        const bool drewSinceTrim = pictures_ != picturesAtTrim_;
        const bool restedRound = quiet_ && pictures_ == picturesAtHousekeeping_;
        if (drewSinceTrim && (restedRound || static_cast<uint32_t>(now - lastTrim_) >= kBusyTrimMs))
            trimWanted_ = true;
        picturesAtHousekeeping_ = pictures_;
    }
    if (releaseUnshown_ && static_cast<uint32_t>(now - releaseUnshownAt_) >= kUnshownMs) {
        releaseUnshown_ = false;
        textureCache_->ReleaseIdleTextures(kUnshownMs);
        display_->ReleaseIdleTexts(kUnshownMs);
        // The texts still on show were rasterised while the session's filled
        // the text atlas, so they may sit on its later pages and keep those
        // (a whole 1024-square texture each) for a handful of texts: they go
        // as well, are drawn again into the first page with the next frame,
        // and the later pages go with them.
        const glesTextAtlas* atlas = display_->GetTextAtlas();
        if (atlas && atlas->GetPageCount() > 1)
            display_->ReleaseIdleTexts(0);
        display_->ReleaseTextMeasures();
        NodeArena::ReleaseKept(0);
        trimWanted_ = true;
        lastTrim_ = now - kClosedTrimMs;
    }
    if (trimWanted_ && static_cast<uint32_t>(now - lastTrim_) >= kClosedTrimMs) {
        trimWanted_ = false;
        lastTrim_ = now;
        picturesAtTrim_ = pictures_;
        HeapRelease::Trim();
    }
    // At rest nothing is walked: a frame is built only after something
    // marked a change (an input, a datum, a timer, an animation) or when a
    // rest check was asked for and is due. Then the drawing runs once
    // without GL, and only a different fingerprint (or a live effect) draws
    // for real.
    const bool wanted = frameWanted_ || screenshotPending_ || !quiet_ || g_drawEveryFrame;
    ChangeMark::WakeDue(now);
    const uint64_t mark = ChangeMark::Generation();
    const uint32_t restCheck = g_restCheckMs;
    const bool changed = mark != markSeen_;
    if (!wanted && !changed && !checkNext_ && !staleTiles_ &&
        (restCheck == 0 || static_cast<uint32_t>(now - lastBuilt_) < restCheck)) {
        wokeLastFrame_ = false;
        return false;
    }
    lastBuilt_ = now;
    checkNext_ = false;
    int width = 0, height = 0;
    display_->GetSize(width, height);
    // A frame that may keep the pixels it did not change fingerprints its
    // drawing tile by tile first, even when it is to be drawn in any case.
    const bool mayLimit = MayLimitFrame(width, height);
    bool woke = false;
    bool dryRan = false;
    uint64_t dry = 0;
    if (!wanted || mayLimit) {
        ++builtFrames_;
        FrameDigest::BeginPass(true);
        if (mayLimit)
            FrameDigest::TrackTiles(width, height);
        display_->Clear(kClearColour);
        display_->Begin2D();
        uiManager_->Draw();
        display_->End2D();
        dry = FrameDigest::EndPass();
        dryRan = true;
        // What the pass itself marked (a timer it advanced) is in its
        // fingerprint already.
        markSeen_ = ChangeMark::Generation();
        if (!wanted && dry == digest_ && !FrameDigest::WasLive() && !staleTiles_) {
            wokeLastFrame_ = false;
            return false;
        }
        woke = !wanted;
    }
    const bool limited = dryRan && mayLimit && !FrameDigest::WasLive() && ChangedBoxes(width, height, drawnBoxes_);
    if (!limited)
        drawnBoxes_.assign(1, ShapeRect(0, 0, width, height));
    frameWanted_ = false;
    wholeWanted_ = false;
    if (wholeFrames_ > 0)
        --wholeFrames_;
    uint64_t digest = dry;
    // A frame kept to its boxes draws what its fingerprint pass went over
    // tile by tile: its passes only check that their drawing went where
    // that pass placed it, and the tiles are not fingerprinted again.
    const bool tilesKnown = limited && keepsPixels_;
    const uint64_t placings = FrameDigest::Placings();
    bool placedElsewhere = false;
    if (tilesKnown)
        FrameDigest::SwapTiles(frameTiles_);
    // No tile changed: the surface shows this picture already. Else one
    // pass per box, each kept to its box.
    for (size_t b = 0; b < drawnBoxes_.size(); ++b) {
        ++builtFrames_;
        FrameDigest::BeginPass(false, dryRan || b > 0);
        // The tiles of the picture, for the next frame to compare with.
        if (tilesKnown)
            FrameDigest::TrackPlacings(width, height);
        else if (keepsPixels_)
            FrameDigest::TrackTiles(width, height);
        if (limited)
            display_->SetDrawLimit(&drawnBoxes_[b]);
        display_->Clear(kClearColour);
        display_->Begin2D();
        uiManager_->Draw();
        display_->End2D();
        if (limited)
            display_->SetDrawLimit(nullptr);
        digest = FrameDigest::EndPass();
        placedElsewhere = placedElsewhere || (tilesKnown && FrameDigest::Placings() != placings);
    }
    if (placedElsewhere) {
        // The drawing changed since its fingerprint pass (an update in that
        // pass changed what was drawn before it), and where is not known:
        // the pixels left outside the boxes may be older than the picture,
        // and the next frame draws the whole window.
        shownTiles_.clear();
        staleTiles_ = true;
    } else if (!drawnBoxes_.empty()) {
        KeepShownTiles(width, height, tilesKnown ? frameTiles_ : FrameDigest::Tiles());
    }
    markSeen_ = ChangeMark::Generation();
    // One change at rest (a caret's blink, a price) is drawn once and the
    // window rests again; a second change in the next frame is motion, drawn
    // frame by frame until two pictures alike in a row.
    if (woke && !wokeLastFrame_)
        quiet_ = !FrameDigest::WasLive();
    else
        quiet_ = digest == digest_ && !FrameDigest::WasLive();
    wokeLastFrame_ = woke;
    digest_ = digest;
    // A new picture may be the first step of a motion that a control's own
    // update drives: the next frame looks once more.
    checkNext_ = true;
    ++pictures_;
    drewLast_ = true;
    if (!screenshotPending_)
        return true;
    screenshotPending_ = false;
    std::string path = screenshotPath_;
    bool written =
        CaptureScreen(screenshotRect_[0], screenshotRect_[1], screenshotRect_[2], screenshotRect_[3], path);
    UIEvent event(kEventScreenshot, written ? 1 : 0, 0, nullptr);
    event.text = path;
    uiManager_->SendEvent(event);
    return true;
}

void RTContext::Shutdown()
{
    // The parts unpublish themselves as they go; screens still see this
    // context as the current one while they close.
    TakeParts().reset();
    {
        CS_Lock::Guard guard(ContextLock());
        RTContext* self = this;
        CurrentContext().compare_exchange_strong(self, nullptr);
    }
    form_ = nullptr;
}

std::unique_ptr<RTContext::Parts> RTContext::TakeParts()
{
    auto parts = std::make_unique<Parts>();
    parts->display = std::move(display_);
    parts->textureCache = std::move(textureCache_);
    parts->clipboard = std::move(clipboard_);
    {
        // A worker posting right now finishes first; later posts find no manager.
        std::lock_guard<std::mutex> guard(postLock_);
        parts->uiManager = std::move(uiManager_);
    }
    parts->focusedText = std::move(focusedText_);
    return parts;
}

bool RTContext::Send(int id, int value, intptr_t data)
{
    if (!uiManager_)
        return false;
    return uiManager_->SendEvent(UIEvent(id, value, data, nullptr));
}

bool RTContext::OnText(const std::string& text)
{
    if (!uiManager_)
        return false;
    uiManager_->OnInput(UIManager::kText, nullptr, text.c_str());
    UIEvent event(kEventText, 0, 0, nullptr);
    event.text = text;
    return uiManager_->SendEvent(event);
}

bool RTContext::OnKeyDown(int key) { return RouteKey(UIManager::kKeyDown, kEventKeyDown, key); }

bool RTContext::OnKeyUp(int key) { return RouteKey(UIManager::kKeyUp, kEventKeyUp, key); }

bool RTContext::RouteKey(int widgetInput, int eventId, int key)
{
    if (!uiManager_)
        return false;
    uiManager_->OnInput(widgetInput, nullptr, &key);
    // Keys typed into a text control are the control's alone.
    if (focusedText_)
        return false;
    return Send(eventId, key, 0);
}

bool RTContext::OnMouseDown(int button, int x, int y)
{
    return RoutePointer(UIManager::kLeftDown, kEventPointerDown, button, x, y);
}

bool RTContext::OnMouseMove(int button, int x, int y)
{
    return RoutePointer(UIManager::kPointerMove, kEventPointerMove, button, x, y);
}

bool RTContext::RoutePointer(int widgetInput, int eventId, int button, int x, int y)
{
    pointer_ = Point(x, y);
    bool handled = Send(eventId, button, PackPoint(x, y));
    if (button == 0 && !handled && uiManager_)
        uiManager_->OnInput(widgetInput, &pointer_, nullptr);
    return handled;
}

bool RTContext::OnMouseUp(int button, int x, int y)
{
    pointer_ = Point(x, y);
    bool handled = Send(kEventPointerUp, button, PackPoint(x, y));
    if (!uiManager_)
        return handled;
    if (handled) {
        // A screen took the release (a finished drag, say): the pressed
        // widget gets no click.
        ControlManager& controls = uiManager_->GetControlManager();
        controls.ReleaseCapture();
        controls.SetCapture(nullptr);
    } else if (button == 0) {
        uiManager_->OnInput(UIManager::kLeftUp, &pointer_, nullptr);
    }
    return handled;
}

bool RTContext::OnDoubleClick(int button, int x, int y)
{
    pointer_ = Point(x, y);
    if (button == 0 && uiManager_)
        uiManager_->OnInput(UIManager::kLeftDoubleClick, &pointer_, nullptr);
    return false;
}

bool RTContext::OnRightDoubleClick(int button, int x, int y)
{
    pointer_ = Point(x, y);
    if (button == 1 && uiManager_)
        uiManager_->OnInput(UIManager::kRightDown, &pointer_, nullptr);
    return false;
}

bool RTContext::OnRightButtonUp()
{
    return Send(kEventRightUp, 0, PackPoint(pointer_.x, pointer_.y));
}

bool RTContext::OnWheel(int x, int y, float notches)
{
    pointer_ = Point(x, y);
    return Send(kEventWheel, PackPoint(x, y), static_cast<intptr_t>(notches * 100.0f));
}

bool RTContext::OnBack(int id, int value, intptr_t data)
{
    if (!uiManager_)
        return false;
    ControlManager& controls = uiManager_->GetControlManager();
    if (id == kEventBack && controls.GetFocused()) {
        controls.SetFocus(nullptr);
        return true;
    }
    return Send(id, value, data);
}

void RTContext::PostEvent(int id, int value, intptr_t data)
{
    if (!uiManager_)
        return;
    ControlManager& controls = uiManager_->GetControlManager();
    if (id == kEventBack && controls.GetFocused()) {
        controls.SetFocus(nullptr);
        return;
    }
    uiManager_->PostMessage(id, value, data, nullptr);
}

bool RTContext::Post(UIEvent event)
{
    std::lock_guard<std::mutex> guard(postLock_);
    if (!uiManager_)
        return false;
    uiManager_->PostMessage(std::move(event));
    return true;
}

bool RTContext::CaptureScreen(int left, int top, int right, int bottom, const std::string& path)
{
    int width = right - left;
    int height = bottom - top;
    int type = ImageFileTypeFromName(path);
    if (width <= 0 || height <= 0 || !display_ || (type != Image::kPng && type != Image::kJpeg))
        return false;
    // Every byte is read back from GL before it is used: no fill first.
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
    int surfaceWidth = 0, surfaceHeight = 0;
    display_->GetSize(surfaceWidth, surfaceHeight);
    glesDisplay::FlushPending();
    glesDisplay::ClearGlErrors();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, surfaceHeight - bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    if (glGetError() != GL_NO_ERROR)
        return false;
    for (size_t i = 3; i < size; i += 4)
        pixels[i] = 0xFF;
    const size_t stride = static_cast<size_t>(width) * 4u;
    // GL's rows run bottom up: the first row read is the picture's bottom row.
    if (type == Image::kJpeg)
        return WriteJpegFile(path, width, height, 4, stride, pixels.get(), kJpegQuality, true);
    // Written while the window waits: packed quickly rather than small.
    return WritePngFile(path, width, height, 4, stride, pixels.get(), true, true);
}

void RTContext::RequestScreenshot(int left, int top, int right, int bottom, const std::string& path)
{
    screenshotRect_[0] = left;
    screenshotRect_[1] = top;
    screenshotRect_[2] = right;
    screenshotRect_[3] = bottom;
    screenshotPath_ = path;
    screenshotPending_ = true;
    LoopWake::Signal();
}

void RTContext::Pause()
{
    if (suspended_ || !display_)
        return;
    textureCache_->ReleaseTextures();
    display_->Shutdown();
    suspended_ = true;
}

void RTContext::Resume()
{
    if (!suspended_ || !display_)
        return;
    int width = 0, height = 0;
    display_->GetSize(width, height);
    display_->Init(window_, width, height);
    display_->Resize(nullptr);
    RebuildFonts();
    suspended_ = false;
    StartClock();
    RequestFrame();
}

void RTContext::StartClock()
{
    frozen_ = false;
    lastTick_ = Clock::TickMs();
}

void RTContext::OnImageLoaded(int kind, Image* image)
{
    RTContext* context = Current();
    if (!context || kind != TextureCache::kImageReloaded || !image || image->IsKept())
        return;
    // Pictures built from downloads are kept and keep their pixel size.
    if (context->scaleX_ == 1.0f || context->scaleY_ == 1.0f)
        return;
    int width = static_cast<int>(static_cast<float>(image->GetWidth()) * context->scaleX_ + 0.5f);
    int height = static_cast<int>(static_cast<float>(image->GetHeight()) * context->scaleY_ + 0.5f);
    image->Resize(width, height, false);
}

void RTContext::OnTextFocusChanged(Control* control)
{
    RTContext* context = Current();
    if (!context || !context->uiManager_)
        return;
    if (control) {
        context->focusedText_ = control;
        UIEvent event(kEventTextFocus, 1, reinterpret_cast<intptr_t>(control), nullptr);
        event.object = RefPtr<RefCountable>(control);
        context->uiManager_->PostMessage(event);
        TextControlState state = ReadTextControl(control);
        SoftKeyboardImp::Instance().Show(state.text, state.caret, state.inputType);
        return;
    }
    RefPtr<Control> old = context->focusedText_;
    // A text control that asks for it keeps the keyboard up after losing the focus.
    if (old && ReadTextControl(old.Get()).inputType < 0)
        return;
    SoftKeyboardImp::Instance().Hide();
    UIEvent event(kEventTextFocus, 0, reinterpret_cast<intptr_t>(old.Get()), nullptr);
    event.object = RefPtr<RefCountable>(old.Get());
    context->uiManager_->PostMessage(event);
    context->focusedText_.Reset();
}

void RTContext::OnCaretMoved(Control* control, int caret)
{
    if (!Current() || !control)
        return;
    TextControlState state = ReadTextControl(control);
    SoftKeyboardImp::Instance().Show(state.text, caret, state.inputType);
}

void RTContext::ShowClipboardMenu(Control* control)
{
    RTContext* context = Current();
    if (!context || !context->uiManager_)
        return;
    UI* screen = context->uiManager_->FindByName("ClipboardMenuUI");
    auto* menu = dynamic_cast<ClipboardMenuScreen*>(screen);
    if (!menu)
        return;
    menu->ShowFor(control);
    screen->SetVisible(true);
}

int32_t RTContext::PackPoint(int x, int y)
{
    uint32_t low = static_cast<uint16_t>(static_cast<int16_t>(x));
    uint32_t high = static_cast<uint16_t>(static_cast<int16_t>(y));
    return static_cast<int32_t>(low | (high << 16));
}

Point RTContext::UnpackPoint(intptr_t packed)
{
    uint32_t bits = static_cast<uint32_t>(packed);
    return Point(static_cast<int16_t>(bits & 0xFFFFu), static_cast<int16_t>(bits >> 16));
}

int RTContext::DragThresholdX() { return g_dragThreshold.load(); }

int RTContext::DragThresholdY() { return g_dragThreshold.load(); }

void RTContext::OnMakeCurrent(GameForm& form)
{
    form_ = &form;
    MakeCurrent();
}

void RTContext::OnWindowEvent(GameForm& form, const WindowEvent& event)
{
    RefPtr<RTContext> self(this);
    form_ = &form;
    HandleWindowEvent(event);
}

void RTContext::HandleWindowEvent(const WindowEvent& event)
{
    // Input, a new size or a change of focus: the next frame draws whatever
    // the fingerprint says (a new size draws the whole window).
    frameWanted_ = true;
    switch (event.type) {
    case WindowEvent::Type::KeyDown:
        if (event.key == kEscapeKey)
            OnBack(kEventBack, 0, 0);
        else
            OnKeyDown(event.key);
        return;
    case WindowEvent::Type::KeyUp:
        OnKeyUp(event.key);
        return;
    case WindowEvent::Type::Char:
        // Control characters never reach the text controls.
        if (static_cast<unsigned char>(event.text[0]) >= 32)
            OnText(event.text);
        return;
    case WindowEvent::Type::MouseDown:
        // A single right press reaches nobody; a quick second one is a right press.
        if (event.button == WindowEvent::kLeft)
            OnMouseDown(0, event.x, event.y);
        return;
    case WindowEvent::Type::MouseUp:
        if (event.button == WindowEvent::kLeft)
            OnMouseUp(0, event.x, event.y);
        else if (event.button == WindowEvent::kRight)
            OnRightButtonUp();
        return;
    case WindowEvent::Type::DoubleClick:
        if (event.button == WindowEvent::kLeft)
            OnDoubleClick(0, event.x, event.y);
        else if (event.button == WindowEvent::kRight)
            OnRightDoubleClick(1, event.x, event.y);
        return;
    case WindowEvent::Type::MouseMove:
        OnMouseMove(0, event.x, event.y);
        return;
    case WindowEvent::Type::Wheel:
        OnWheel(event.x, event.y, static_cast<float>(event.wheelDelta) / 120.0f);
        return;
    case WindowEvent::Type::Size:
        if (event.sizeKind != WindowEvent::SizeKind::Minimized)
            Resize(event.width, event.height, false);
        return;
    case WindowEvent::Type::Activate:
    case WindowEvent::Type::Close:
        return;
    }
}

void RTContext::OnFrame(GameForm& form)
{
    RefPtr<RTContext> self(this);
    form_ = &form;
    SetKeepsPixels(form.KeepsPixels());
    Tick();
}

void RTContext::OnClosing(GameForm&)
{
    RefPtr<RTContext> self(this);
    Shutdown();
}
