// Arbitrary bytes as an editing script for a focused span edit: each step is
// an operation byte followed by its arguments (typed bytes, keys, pasted
// text with NULs, pointer positions, spans, limits, masks). Any text, valid
// UTF-8 or not, must be edited to the end of the script without a hang, and
// after every step the caret must lie within the text, the selection ends
// must be (-1, -1) or within the text, and every span must run forwards.
#include <cstdint>
#include <string>

#include "Vexo/widgets/spanedit.h"
#include "fuzzcheck.h"
#include "fuzzscript.h"
#include "textfuzzworld.h"

namespace {

const int kKeys[] = {8, 13, 16, 17, 35, 36, 37, 38, 39, 40, 46, 65, 67, 86, 88, 99, 118, 120};

void CheckState(const SpanEdit& edit)
{
    const int size = static_cast<int>(edit.Text.size());
    Check(edit.GetCaret() >= 0 && edit.GetCaret() <= size);
    const int a = edit.GetSelAnchor(), e = edit.GetSelEnd();
    Check((a == -1 && e == -1) || (a >= -1 && a <= size && e >= -1 && e <= size));
    for (const auto& span : edit.GetSpans()) Check(span.first >= 0 && span.first <= span.last);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextFuzzWorld& world = TextFuzzWorld::Get();
    // Sounds and caret moves go through the manager's callbacks, here doing nothing.
    world.manager.SetPlaySoundCallback([](const std::string&) {});
    world.manager.SetCaretMovedCallback([](Control*, int) {});
    world.clipboard.text.clear();
    auto edit = RefPtr<SpanEdit>::Adopt(new SpanEdit);
    edit->Left = 5;
    edit->Top = 5;
    edit->Width = 120;
    edit->Height = 20;
    world.manager.AddControl(edit.Get());
    world.manager.SetFocus(edit.Get());
    FuzzScript script(data, size);
    const auto step = [&](uint8_t op) {
        switch (op % 12) {
        case 1: {
            const int key = script.Pick(kKeys);
            const bool paste = key == 86 || key == 118;
            if (!paste || edit->Text.size() + world.clipboard.text.size() < TextFuzzWorld::kMaxText) world.manager.KeyDown(key);
            break;
        }
        case 2:
            world.manager.KeyUp(script.Pick(kKeys));
            break;
        case 3:
            edit->SetText(script.Bytes(script.Byte()));
            break;
        case 4:
            world.clipboard.Put(script.Bytes(script.Byte()));
            edit->Paste();
            break;
        case 5:
            // Copy, cut and paste again double an unlimited text (a mask
            // may be longer than what it hides): keep it to a size a
            // script can still walk quickly.
            if (op & 0x40 && edit->Text.size() + world.clipboard.text.size() < TextFuzzWorld::kMaxText) edit->Paste();
            else if (op & 0x80) edit->Cut();
            else edit->Copy();
            break;
        case 6: {
            const int x = edit->Left + static_cast<int8_t>(script.Byte());
            const int kind = op / 12 % 4;
            if (kind == 0) world.manager.PointerDown(0, x, 10);
            if (kind == 1) world.manager.PointerMove(x, 10);
            if (kind == 2) world.manager.PointerUp(0, x, 10);
            if (kind == 3) world.manager.DoubleClick(0, x, 10);
            break;
        }
        case 7: {
            const int first = script.Byte();
            edit->AddSpan(script.Byte(), first, first + script.Byte() % 8);
            break;
        }
        case 8:
            edit->SetCaret(static_cast<int8_t>(script.Byte()));
            break;
        case 9:
            edit->SetSelection(static_cast<int8_t>(script.Byte()), static_cast<int8_t>(script.Byte()));
            break;
        case 10: {
            const uint8_t what = script.Byte();
            edit->MaxLength = what % 16 - 1;
            edit->Font.hAlign = what / 16 % 4;
            edit->PasswordChar = (what & 0x40) ? script.Bytes(what % 3) : std::string();
            break;
        }
        }
    };
    world.RunScript(script, step, [&] { CheckState(*edit); });
    world.EndInput(edit.Get());
    return 0;
}
