#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Vexo/ui/controlmanager.h"
#include "fuzzscript.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"
#include "support/scriptedclipboard.h"

// What the text-editing fuzzers run in, made once and kept for every input:
// a recording display with 7 x 13 text, current; a clipboard that hands back
// exactly what a script put there; a widget manager.
struct TextFuzzWorld {
    // Copy and paste again double a text each time: the fuzzers paste only
    // while the text stays under this, a size a script can still walk quickly.
    static constexpr size_t kMaxText = 16384;

    TextFuzzWorld() : display(640, 480)
    {
        display.AddListener(std::make_unique<FixedMetricsFont>(7, 13));
        ShapeDisplay::SetCurrent(&display);
        clipboard.SetMenuCallback([](Control*) {});
    }

    static TextFuzzWorld& Get()
    {
        static TextFuzzWorld* world = new TextFuzzWorld;
        return *world;
    }

    // Runs an editing script: each operation byte, modulo 12, picks a step.
    // 0 types one to four bytes (op / 12 % 4 + 1), 11 draws a frame, the
    // others are the fuzzer's own: step(op) reads their arguments. check()
    // runs after every step and after a last frame.
    template <class Step, class CheckState>
    void RunScript(FuzzScript& script, Step step, CheckState check)
    {
        while (script.More()) {
            const uint8_t op = script.Byte();
            if (op % 12 == 0)
                manager.Char(script.Bytes(1 + op / 12 % 4));
            else if (op % 12 == 11)
                manager.DrawAll();
            else
                step(op);
            check();
        }
        manager.DrawAll();
        check();
    }

    // Takes the input's control away again. The display's text cache and
    // call record would otherwise grow from input to input.
    void EndInput(Control* control)
    {
        manager.RemoveControl(control);
        display.ReleaseFonts();
        display.ClearCalls();
    }

    RecordingDisplay display;
    ScriptedClipboard clipboard;
    ControlManager manager;
};
