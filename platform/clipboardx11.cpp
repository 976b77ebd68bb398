#include "platform/clipboardx11.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/textutil.h"
#include "Vexo/ui/localclipboard.h"
#include "platform/x11connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace {

// The most a paste takes from another program; anything larger is refused.
constexpr size_t kMaxTransfer = 64u << 20;
// The largest piece put into one property; larger answers go by INCR.
constexpr size_t kMaxChunk = 256u << 10;
// An INCR answer whose requestor stopped reading is dropped after this.
constexpr uint32_t kTransferTimeoutMs = 10000;
constexpr int kPollSliceMs = 50;

const char kSelectionProperty[] = "MORV_SELECTION";
const char kTimestampProperty[] = "MORV_TIMESTAMP";
const char kBmpTarget[] = "image/bmp";
const char* const kPictureTargets[] = {"image/bmp", "image/png", "image/jpeg"};

std::string Latin1ToUtf8(const std::vector<uint8_t>& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (uint8_t b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::vector<uint8_t> Utf8ToLatin1(const std::vector<uint8_t>& utf8)
{
    const std::u16string wide = Utf8ToWide(std::string(utf8.begin(), utf8.end()));
    std::vector<uint8_t> out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            continue;  // the second half of a pair already gave its '?'
        out.push_back(unit <= 0xFF ? static_cast<uint8_t>(unit) : static_cast<uint8_t>('?'));
    }
    return out;
}

// Reads and deletes the property: 8-bit data, or an INCR announcement
// (bytes left empty). False for anything else or more than limit bytes.
bool ReadProperty(Display* display, Window window, Atom property, Atom incr, std::vector<uint8_t>& bytes,
                         Atom& type, size_t limit)
{
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    if (data)
        XFree(data);
    if (type == None)
        return false;
    if (after > limit) {
        XDeleteProperty(display, window, property);
        return false;
    }
    data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, static_cast<long>((after + 3) / 4), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return false;
    bool ok = true;
    if (type == incr) {
        // What INCR announces (a size, or nothing at all) is not needed.
        bytes.clear();
    } else if (format == 8) {
        bytes.assign(data, data + count);
    } else {
        ok = false;
    }
    if (data)
        XFree(data);
    return ok;
}

} // namespace

// One answer too large for a single property, handed over piece by piece as
// the requestor deletes each piece (ICCCM INCR).
struct ClipboardX11::Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::vector<uint8_t> bytes;
    size_t offset = 0;
    uint32_t lastTick = 0;
};

ClipboardX11::ClipboardX11() = default;

ClipboardX11::~ClipboardX11()
{
    if (!display_)
        return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool ClipboardX11::Open()
{
    if (display_)
        return true;
    X11Connection::InstallErrorHandler();
    display_ = XOpenDisplay(nullptr);
    X11Connection::SurviveLoss(display_);
    if (!display_)
        return false;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display_, window_, PropertyChangeMask);
    long maxRequest = XExtendedMaxRequestSize(display_);
    if (maxRequest <= 0)
        maxRequest = XMaxRequestSize(display_);
    // Request size is in 4-byte units; leave room for the request's header.
    const size_t limit = static_cast<size_t>(maxRequest) * 4 - 1024;
    maxChunk_ = std::min(kMaxChunk, limit);
    XFlush(display_);
    return true;
}

std::unique_ptr<Clipboard> ClipboardX11::Create()
{
    auto x11 = std::make_unique<ClipboardX11>();
    if (x11->Open())
        return x11;
    x11.reset();
    return std::make_unique<LocalClipboard>();
}

void ClipboardX11::Install()
{
    Clipboard::SetFactory(&ClipboardX11::Create);
}

ClipboardX11* ClipboardX11::GetX11()
{
    return dynamic_cast<ClipboardX11*>(Clipboard::Get());
}

int ClipboardX11::ConnectionFd() const
{
    return display_ ? ConnectionNumber(display_) : -1;
}

unsigned long ClipboardX11::Intern(const char* name)
{
    return XInternAtom(display_, name, False);
}

void ClipboardX11::ProcessEvents()
{
    if (!display_)
        return;
    while (!X11Connection::Lost() && XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        HandleEvent(event);
    }
    const uint32_t now = Clock::TickMs();
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [now](const std::unique_ptr<Transfer>& t) {
                                        return now - t->lastTick > kTransferTimeoutMs;
                                    }),
                     transfers_.end());
    XFlush(display_);
}

void ClipboardX11::HandleEvent(XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        AnswerRequest(event);
        break;
    case SelectionClear:
        if (event.xselectionclear.window == window_ && event.xselectionclear.selection == Intern("CLIPBOARD")) {
            content_ = Content::kNone;
            bytes_.clear();
        }
        break;
    case PropertyNotify:
        ContinueTransfers(event);
        break;
    default:
        break;
    }
}

void ClipboardX11::AnswerRequest(const XEvent& event)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Obsolete clients name no property: the target's name is used.
    const Atom property = request.property != None ? request.property : request.target;
    const bool ours = request.selection == Intern("CLIPBOARD") && request.owner == window_ &&
                      content_ != Content::kNone &&
                      (request.time == CurrentTime || request.time >= ownedSince_);
    if (ours && ConvertTarget(request.requestor, property, request.target))
        reply.xselection.property = property;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
}

bool ClipboardX11::ConvertTarget(unsigned long requestor, unsigned long property, unsigned long target)
{
    const bool text = content_ == Content::kText;
    if (target == Intern("TARGETS")) {
        std::vector<long> targets = {static_cast<long>(Intern("TARGETS")), static_cast<long>(Intern("TIMESTAMP"))};
        if (text) {
            for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT"})
                targets.push_back(static_cast<long>(Intern(name)));
        } else {
            targets.push_back(static_cast<long>(Intern(kBmpTarget)));
        }
        XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
        return true;
    }
    if (target == Intern("TIMESTAMP")) {
        const long time = static_cast<long>(ownedSince_);
        XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    Atom type = None;
    std::vector<uint8_t> bytes;
    if (text && (target == Intern("UTF8_STRING") || target == Intern("text/plain;charset=utf-8") ||
                 target == Intern("TEXT"))) {
        type = target == Intern("TEXT") ? Intern("UTF8_STRING") : target;
        bytes = bytes_;
    } else if (text && target == XA_STRING) {
        type = XA_STRING;
        bytes = Utf8ToLatin1(bytes_);
    } else if (!text && target == Intern(kBmpTarget)) {
        type = target;
        bytes = bytes_;
    } else {
        return false;
    }
    if (bytes.size() <= maxChunk_) {
        XChangeProperty(display_, requestor, property, type, 8, PropModeReplace, bytes.data(),
                        static_cast<int>(bytes.size()));
        return true;
    }
    // Too large for one property: announce the size and send it in pieces
    // as the requestor deletes each one.
    XSelectInput(display_, requestor, PropertyChangeMask);
    const long size = static_cast<long>(bytes.size());
    XChangeProperty(display_, requestor, property, Intern("INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    auto transfer = std::make_unique<Transfer>();
    transfer->requestor = requestor;
    transfer->property = property;
    transfer->type = type;
    transfer->bytes = std::move(bytes);
    transfer->lastTick = Clock::TickMs();
    transfers_.push_back(std::move(transfer));
    return true;
}

void ClipboardX11::ContinueTransfers(const XEvent& event)
{
    const XPropertyEvent& change = event.xproperty;
    if (change.state != PropertyDelete)
        return;
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [&change](const std::unique_ptr<Transfer>& t) {
        return t->requestor == change.window && t->property == change.atom;
    });
    if (it == transfers_.end())
        return;
    Transfer& transfer = **it;
    const size_t piece = std::min(maxChunk_, transfer.bytes.size() - transfer.offset);
    // The last piece is empty: that ends the transfer.
    XChangeProperty(display_, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                    transfer.bytes.data() + transfer.offset, static_cast<int>(piece));
    transfer.offset += piece;
    transfer.lastTick = Clock::TickMs();
    if (piece == 0) {
        const Window requestor = transfer.requestor;
        transfers_.erase(it);
        const bool more = std::any_of(transfers_.begin(), transfers_.end(),
                                      [requestor](const std::unique_ptr<Transfer>& t) {
                                          return t->requestor == requestor;
                                      });
        if (!more)
            XSelectInput(display_, requestor, NoEventMask);
    }
    XFlush(display_);
}

bool ClipboardX11::WaitFor(int type, unsigned long window, unsigned long atom, XEvent& out)
{
    const uint32_t start = Clock::TickMs();
    // Also bounded by the slices waited, for a clock that stands still.
    for (int waited = 0; waited <= 2 * kReplyTimeoutMs; waited += kPollSliceMs) {
        if (X11Connection::Lost())
            return false;
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            const bool match =
                event.type == type &&
                ((type == SelectionNotify && event.xselection.requestor == window &&
                  event.xselection.selection == atom) ||
                 (type == PropertyNotify && event.xproperty.window == window && event.xproperty.atom == atom &&
                  event.xproperty.state == PropertyNewValue));
            if (match) {
                out = event;
                return true;
            }
            HandleEvent(event);
        }
        if (Clock::TickMs() - start >= static_cast<uint32_t>(kReplyTimeoutMs))
            return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, kPollSliceMs);
    }
    return false;
}

bool ClipboardX11::Fetch(unsigned long target, std::vector<uint8_t>& bytes, unsigned long* actualType)
{
    const Atom property = Intern(kSelectionProperty);
    const Atom clipboard = Intern("CLIPBOARD");
    XDeleteProperty(display_, window_, property);
    XConvertSelection(display_, clipboard, target, property, window_, CurrentTime);
    XFlush(display_);
    XEvent reply{};
    if (!WaitFor(SelectionNotify, window_, clipboard, reply) || reply.xselection.property == None)
        return false;
    Atom type = None;
    if (!ReadProperty(display_, window_, property, Intern("INCR"), bytes, type, kMaxTransfer))
        return false;
    XFlush(display_);
    if (type == Intern("INCR")) {
        if (!ReadIncremental(bytes))
            return false;
    }
    if (actualType)
        *actualType = type;
    return true;
}

bool ClipboardX11::ReadIncremental(std::vector<uint8_t>& bytes)
{
    // Deleting the INCR property (done by the read) asked for the first piece.
    const Atom property = Intern(kSelectionProperty);
    bytes.clear();
    for (;;) {
        XEvent event{};
        if (!WaitFor(PropertyNotify, window_, property, event))
            return false;
        std::vector<uint8_t> piece;
        Atom type = None;
        if (!ReadProperty(display_, window_, property, None, piece, type, kMaxTransfer - bytes.size()))
            return false;
        XFlush(display_);
        if (piece.empty())
            return true;
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
}

bool ClipboardX11::Own(Content content, std::vector<uint8_t> bytes)
{
    if (!display_)
        return false;
    // A server time for the ownership: a zero-length append makes the server
    // send us a stamped property event.
    const Atom stamp = Intern(kTimestampProperty);
    XChangeProperty(display_, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(display_);
    XEvent event{};
    const Time time = WaitFor(PropertyNotify, window_, stamp, event) ? event.xproperty.time : CurrentTime;
    const Atom clipboard = Intern("CLIPBOARD");
    XSetSelectionOwner(display_, clipboard, window_, time);
    if (XGetSelectionOwner(display_, clipboard) != window_)
        return false;
    content_ = content;
    bytes_ = std::move(bytes);
    ownedSince_ = time;
    XFlush(display_);
    return true;
}

bool ClipboardX11::SetText(const std::string& text)
{
    const std::string clean = CleanText(text);
    return Own(Content::kText, std::vector<uint8_t>(clean.begin(), clean.end()));
}

unsigned long ClipboardX11::Owner()
{
    return display_ ? XGetSelectionOwner(display_, Intern("CLIPBOARD")) : None;
}

bool ClipboardX11::GetText(std::string& text)
{
    const Window owner = Owner();
    if (owner == None)
        return false;
    if (owner == window_) {
        if (content_ != Content::kText)
            return false;
        text.assign(bytes_.begin(), bytes_.end());
        return true;
    }
    // Some owners answer every target with what they hold, so the type of
    // the answer decides how it is read.
    std::vector<uint8_t> bytes;
    unsigned long type = None;
    if (!Fetch(Intern("UTF8_STRING"), bytes, &type) && !Fetch(XA_STRING, bytes, &type))
        return false;
    text = CleanText(type == XA_STRING ? Latin1ToUtf8(bytes) : std::string(bytes.begin(), bytes.end()));
    return true;
}

bool ClipboardX11::SetImage(const std::string& path)
{
    std::vector<uint8_t> bmp;
    if (!display_ || !EncodePictureFile(path, bmp))
        return false;
    return Own(Content::kPicture, std::move(bmp));
}

bool ClipboardX11::GetImage(std::string& path)
{
    const Window owner = Owner();
    if (owner == None)
        return false;
    if (owner == window_)
        return content_ == Content::kPicture && WritePictureFile(bytes_, path);
    for (const char* target : kPictureTargets) {
        std::vector<uint8_t> bytes;
        if (Fetch(Intern(target), bytes, nullptr) && WritePictureFile(bytes, path))
            return true;
    }
    return false;
}
