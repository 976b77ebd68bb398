#pragma once
// The edit tests' fixture: a focused edit in a control manager on the
// recording display (8 x 16 pixels a byte) with a scripted clipboard; its
// handlers, the manager's callbacks and the clipboard menu are counted.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/edit.h"
#include "support/scriptedclipboard.h"
#include "widgetfixture.h"

// Windows virtual-key codes the scripts use.
enum VirtualKey {
    VK_BACK = 8,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_DELETE = 46,
    VK_A = 65,
    VK_C = 67,
    VK_V = 86,
    VK_X = 88,
};

template <class EditClass>
class EditFixture : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        Clock::SetManual(true);
        MenuRequests().clear();
        clipboard.SetMenuCallback([](Control* control) { MenuRequests().push_back(control); });
        manager.SetCaretMovedCallback([this](Control* c, int caret) { caretMoves.emplace_back(c, caret); });
        manager.SetPlaySoundCallback([this](const std::string& name) { sounds.push_back(name); });
        manager.SetFocusChangedCallback([this](Control* c) { focusChanges.push_back(c); });
        edit = MakeWidget<EditClass>(10, 20, 200, 19);
        ControlHandlers block;
        block.listener = this;
        block.onChange = [this](Control*) { ++changes; };
        block.onKeyDown = [this](Control*, int key) { keyDowns.push_back(key); };
        block.onChar = [this](Control*, const std::string& text) { chars.push_back(text); };
        block.onDoubleClick = [this](Control*, int, int, int) { ++doubleClicks; };
        edit->handlers = block;
        manager.AddControl(edit.Get());
        manager.SetFocus(edit.Get());
        focusChanges.clear();
    }
    void TearDown() override
    {
        edit = nullptr;
        Clock::SetManual(false);
        WidgetTest::TearDown();
    }

    static std::vector<Control*>& MenuRequests()
    {
        static std::vector<Control*> requests;
        return requests;
    }

    // A key pressed and released through the manager.
    void Press(int key)
    {
        manager.KeyDown(key);
        manager.KeyUp(key);
    }
    void Press(int key, int times)
    {
        for (int i = 0; i < times; ++i) Press(key);
    }
    // key with a modifier held.
    void Chord(int modifier, int key)
    {
        manager.KeyDown(modifier);
        Press(key);
        manager.KeyUp(modifier);
    }
    // Each character of text typed in turn.
    void Type(const std::string& text)
    {
        for (int p = 0, n; (n = Edit::CharStep(text, p)) > 0; p += n)
            manager.Char(text.substr(static_cast<size_t>(p), static_cast<size_t>(n)));
    }
    // The text in place, without notifications, caret at offset.
    void Start(const std::string& text, int caret)
    {
        edit->SetText(text);
        edit->SetCaret(caret);
        changes = 0;
    }
    // A pointer press or release at x pixels into the edit.
    void Down(int x, int button = 0) { manager.PointerDown(button, edit->Left + x, edit->Top + 5); }
    void Move(int x) { manager.PointerMove(edit->Left + x, edit->Top + 5); }
    void Up(int x, int button = 0) { manager.PointerUp(button, edit->Left + x, edit->Top + 5); }
    // One frame of the manager: every control updated and painted.
    void Frame() { manager.DrawAll(); }
    std::pair<int, int> Selection() const { return {edit->GetSelAnchor(), edit->GetSelEnd()}; }
    std::string Selected() const
    {
        std::string text = "<none>";
        edit->GetSelectedText(text);
        return text;
    }

    ScriptedClipboard clipboard;
    ControlManager manager;
    RefPtr<EditClass> edit;
    int changes = 0;
    int doubleClicks = 0;
    std::vector<int> keyDowns;
    std::vector<std::string> chars;
    std::vector<std::string> sounds;
    std::vector<std::pair<Control*, int>> caretMoves;
    std::vector<Control*> focusChanges;
};
