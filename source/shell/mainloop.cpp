#include "source/shell/mainloop.h"

#include "platform/clipboardx11.h"
#include "platform/gameform.h"
#include "platform/winform.h"
#include "platform/x11connection.h"
#include "source/frame/mainthreadqueue.h"

bool MainLoop::Turn()
{
    bool quit = WinForm::ProcessMessages();
    if (ClipboardX11* clipboard = ClipboardX11::GetX11())
        clipboard->ProcessEvents();
    // Without the X server no frame can be shown, and the windows' work on
    // the workers is left to the program's end.
    if (X11Connection::Lost())
        return false;
    // A window context let go on a worker comes back here for its teardown.
    MainThreadQueue::Drain();
    if (quit)
        return false;
    GameForm::TickAll();
    return true;
}
