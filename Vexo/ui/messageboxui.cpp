/*
 * Arranges the buttons whenever the box becomes visible. The request must be set and the buttons
 * bound before that, since a later SetRequest moves nothing until the next showing.
 */
#include "Vexo/ui/messageboxui.h"

#include "Vexo/ui/control.h"

MessageBoxUI::MessageBoxUI() : UI(kName) {}

MessageBoxUI::~MessageBoxUI() = default;

void MessageBoxUI::OnVisibleChanged(bool visible)
{
    if (!visible)
        return;
    const CreateContext& context = GetCreateContext();
    Control* ok = ControlOf(context.Ok);
    Control* cancel = ControlOf(context.Cancel);
    Control* yes = ControlOf(context.Yes);
    Control* no = ControlOf(context.No);
    // An earlier request may have left other buttons visible. Unbound ones are null.
    for (Control* button : {ok, cancel, yes, no}) {
        if (button)
            button->Hide();
    }

    const int x0 = GetPosition().x;
    const int width = GetClientSize().x;
    const int s = spacing_;
    switch (request_.mode) {
    case MessageBoxRequest::kOk:
        if (!ok)
            return;
        ok->Left = x0 + (width - ok->Width) / 2;
        ok->Show();
        return;
    case MessageBoxRequest::kOkCancel:
        if (!ok || !cancel)
            return;
        // The gap is centred, not the pair: with x0 0, width 400, spacing 16 and widths 80 and
        // 100, Ok lands at 112 and Cancel at 208.
        ok->Left = x0 + (width - s) / 2 - ok->Width;
        cancel->Left = ok->Left + ok->Width + s;
        cancel->Top = ok->Top;
        ok->Show();
        cancel->Show();
        return;
    case MessageBoxRequest::kYesNo:
        if (!yes || !no)
            return;
        yes->Left = x0 + (width - s) / 2 - yes->Width;
        no->Left = yes->Left + yes->Width + s;
        yes->Top = no->Top;
        yes->Show();
        no->Show();
        return;
    case MessageBoxRequest::kYesNoCancel:
        if (!yes || !no || !cancel)
            return;
        // No is centred: 80-wide buttons in that box land at 64, 160 and 256.
        yes->Left = x0 + (width - no->Width) / 2 - s - yes->Width;
        no->Left = yes->Left + yes->Width + s;
        cancel->Left = no->Left + no->Width + s;
        yes->Top = cancel->Top;
        no->Top = cancel->Top;
        yes->Show();
        no->Show();
        cancel->Show();
        return;
    default:
        return;
    }
}
