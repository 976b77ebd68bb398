#pragma once
#include "Vexo/ui/clipboard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

// The X11 CLIPBOARD selection. The clipboard opens its own connection to the
// X server and a small hidden window that owns the selection while the
// program's copy is on it; other programs' requests for it are answered from
// the main loop (ProcessEvents, once per turn), and GetText / GetImage ask the
// current owner and wait a bounded time for the answer, serving requests
// meanwhile. Text is offered as UTF8_STRING, text/plain;charset=utf-8, STRING
// and TEXT; pictures as image/bmp. Large transfers use the INCR protocol.
class ClipboardX11 : public Clipboard {
public:
    // How long a paste waits for the selection's owner.
    static constexpr int kReplyTimeoutMs = 2000;

    ClipboardX11();
    ~ClipboardX11() override;

    // Connects to $DISPLAY; false when there is no X server.
    bool Open();
    bool IsOpen() const { return display_ != nullptr; }

    // An X11 clipboard when a display is there, else an in-process one.
    static std::unique_ptr<Clipboard> Create();
    // Makes Clipboard::Create give ClipboardX11::Create's kind.
    static void Install();
    // Answers pending requests from other programs; call once per main-loop
    // turn. Also what the live clipboard's file descriptor wants.
    void ProcessEvents();
    // The connection's file descriptor for the main loop's poll; -1 when closed.
    int ConnectionFd() const;
    // The global clipboard when it is a ClipboardX11, for the main loop.
    static ClipboardX11* GetX11();

    bool GetText(std::string& text) override;
    bool SetText(const std::string& text) override;
    bool GetImage(std::string& path) override;
    bool SetImage(const std::string& path) override;

private:
    struct Transfer;
    enum class Content { kNone, kText, kPicture };

    bool Own(Content content, std::vector<uint8_t> bytes);
    void HandleEvent(_XEvent& event);
    void AnswerRequest(const _XEvent& event);
    bool ConvertTarget(unsigned long requestor, unsigned long property, unsigned long target);
    void ContinueTransfers(const _XEvent& event);
    // Asks the selection's owner for target; the bytes, or false.
    bool Fetch(unsigned long target, std::vector<uint8_t>& bytes, unsigned long* actualType);
    bool WaitFor(int type, unsigned long window, unsigned long atom, _XEvent& out);
    bool ReadIncremental(std::vector<uint8_t>& bytes);
    unsigned long Intern(const char* name);
    // The CLIPBOARD selection's owner window; 0 when none or not connected.
    unsigned long Owner();

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long ownedSince_ = 0;
    Content content_ = Content::kNone;
    std::vector<uint8_t> bytes_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    size_t maxChunk_ = 0;
};
