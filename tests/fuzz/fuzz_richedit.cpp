// Arbitrary bytes as an editing script for a focused multi-line editor: each
// step is an operation byte (its value modulo 12 picks the operation)
// followed by its arguments: typed bytes, keys, pasted text with NULs and
// line feeds, pointer positions, lines set directly, limits, scrolling.
// Any text, valid UTF-8 or not, must be edited to the end of the script
// without a hang; after every step the caret lies within the line editor's
// text and a selection across lines has both ends on existing lines; keys
// that only move the caret, and Copy, leave the text as it was.
#include <cstdint>
#include <string>

#include "Vexo/widgets/richedit.h"
#include "Vexo/widgets/richeditline.h"
#include "fuzzcheck.h"
#include "fuzzscript.h"
#include "textfuzzworld.h"

namespace {

const int kKeys[] = {8, 13, 16, 17, 35, 36, 37, 38, 39, 40, 46, 65, 67, 86, 88};

void CheckState(const RichEdit& rich)
{
    const RichEditLine& editor = *rich.GetLineEditor();
    Check(editor.GetCaret() >= 0 && editor.GetCaret() <= static_cast<int>(editor.Text.size()));
    if (rich.HasLineSelection()) {
        Check(rich.GetSelLine() >= 0 && rich.GetSelLine() < rich.Lines.Count());
        Check(rich.GetCurrentLine() >= 0 && rich.GetCurrentLine() < rich.Lines.Count());
    }
}

bool MovesOnly(int key) { return key >= 35 && key <= 40; }

size_t TextSize(RichEdit& rich) { return rich.Lines.GetText(false).size() + rich.GetLineEditor()->Text.size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextFuzzWorld& world = TextFuzzWorld::Get();
    // The clipboard always answers, with what this input put there (empty
    // at first): an input does not depend on the ones before it.
    world.clipboard.hasText = true;
    world.clipboard.text.clear();
    auto rich = RefPtr<RichEdit>::Adopt(new RichEdit);
    rich->Left = 5;
    rich->Top = 5;
    rich->Width = 70;
    rich->Height = 60;
    world.manager.AddControl(rich.Get());
    rich->SetFocus();
    FuzzScript script(data, size);
    const auto step = [&](uint8_t op) {
        switch (op % 12) {
        case 1: {
            const int key = script.Pick(kKeys);
            // Only keys that move the caret, without Control (which turns
            // some letters into clipboard commands), must keep the text.
            const bool keeps = MovesOnly(key) && !rich->GetLineEditor()->IsCtrlDown();
            // Copy and paste again double the text each time: keep it to a
            // size a script can still walk quickly.
            if (key == 86 && TextSize(*rich) + world.clipboard.text.size() >= TextFuzzWorld::kMaxText)
                break;
            const std::string before = keeps ? rich->Lines.GetText(false) : std::string();
            world.manager.KeyDown(key);
            if (keeps) Check(rich->Lines.GetText(false) == before);
            break;
        }
        case 2:
            world.manager.KeyUp(script.Pick(kKeys));
            break;
        case 3:
            world.clipboard.Put(script.Bytes(script.Byte()));
            if (TextSize(*rich) + world.clipboard.text.size() < TextFuzzWorld::kMaxText)
                rich->GetLineEditor()->Paste();
            break;
        case 4: {
            if (op & 0x80) {
                rich->GetLineEditor()->Cut();
                break;
            }
            const std::string before = rich->Lines.GetText(false);
            rich->GetLineEditor()->Copy();
            Check(rich->Lines.GetText(false) == before);
            break;
        }
        case 5: {
            const int x = rich->Left + static_cast<int8_t>(script.Byte());
            const int y = rich->Top + static_cast<int8_t>(script.Byte());
            const int kind = op / 12 % 3;
            if (kind == 0) world.manager.PointerDown(0, x, y);
            if (kind == 1) world.manager.PointerMove(x, y);
            if (kind == 2) world.manager.PointerUp(0, x, y);
            break;
        }
        case 6:
            // As a screen fills the editor: lines replaced, then wrapped.
            rich->Lines.SetText(script.Bytes(script.Byte()), false);
            if (op & 0x80) rich->WrapAll();
            break;
        case 7: {
            const uint8_t what = script.Byte();
            rich->MaxLines = what % 6;
            rich->ShiftReturn = (what & 0x40) != 0;
            rich->AllowPaste = (what & 0x80) == 0;
            break;
        }
        case 8:
            rich->Width = script.Byte() % 24 * 7;
            rich->LineHeight = script.Byte() % 20;
            rich->AutoLineHeight = (op & 0x80) != 0;
            break;
        case 9:
            rich->OnScroll(static_cast<int8_t>(script.Byte()) * 4);
            break;
        case 10:
            if (op & 0x80)
                rich->Clear();
            else
                rich->SetCurrentLine(script.Byte() % 32, script.Byte());
            break;
        }
    };
    world.RunScript(script, step, [&] { CheckState(*rich); });
    world.EndInput(rich.Get());
    return 0;
}
