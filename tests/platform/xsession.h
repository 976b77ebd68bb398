#pragma once
// A test's own X session: a private Xvfb, DISPLAY pointing at it, TEMP and the
// XDG folders inside a scratch folder, and a second ("driver") connection that
// plays the user and the window manager: it sends synthetic events to the
// program's windows and inspects them.
#include <gtest/gtest.h>

#include "platform/scopedenv.h"
#include "platform/xvfbserver.h"
#include "support/tempfolder.h"

#include <string>

struct _XDisplay;
union _XEvent;

class XSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Delivers the program's pending events until pred holds or 5 s pass.
    template <class Pred>
    bool PumpUntil(Pred pred);
    // Delivers what is pending now, and what the server sends in reply, for a while.
    void Settle();
    // Delivers the program's events until one posts the quit request (true); gives up after 2500 rounds.
    bool DeliverUntilQuit();

    // Sends a synthetic event to window from the driver connection.
    void Send(unsigned long window, _XEvent& event);
    void SendKey(unsigned long window, bool press, unsigned long keysym, unsigned int state, unsigned long time);
    void SendKeyCode(unsigned long window, bool press, unsigned int keycode, unsigned int state, unsigned long time);
    void SendButton(unsigned long window, bool press, unsigned int button, int x, int y, unsigned long time);
    void SendMotion(unsigned long window, int x, int y);
    void SendConfigure(unsigned long window, int width, int height);
    void SendFocus(unsigned long window, bool in);
    void SendClose(unsigned long window);
    // Sets or clears the window-manager properties that say maximised / iconified.
    void SetMaximizedState(unsigned long window, bool maximized);
    void SetIconicState(unsigned long window, bool iconic);
    void SendUnmap(unsigned long window);
    void SendMap(unsigned long window);
    // Binds a spare key code to keysym; 0 when none is spare.
    unsigned int BindSpareKey(unsigned long keysym);

    std::string StoredSettings() const;
    // Top-level windows whose WM_CLASS class is className.
    int CountWindowsOfClass(const char* className) const;

    // The screen Xvfb starts with (WIDTHxHEIGHTxDEPTH); a fixture's
    // constructor may set a larger one for a larger window.
    std::string screen = "1280x800x24";
    TempFolder folder;
    ScopedEnv env;
    XvfbServer server;
    _XDisplay* driver = nullptr;
    std::string perUserFolder;
};

void PumpMessagesBriefly();

template <class Pred>
bool XSession::PumpUntil(Pred pred)
{
    for (int i = 0; i < 2500; ++i) {
        PumpMessagesBriefly();
        if (pred())
            return true;
    }
    return false;
}
