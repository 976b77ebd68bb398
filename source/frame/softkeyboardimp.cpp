/*
 * Turns keyboard requests into messages for whichever window context is current at the call,
 * keeping no state between calls, so Show and Hide need no pairing.
 */
#include "source/frame/softkeyboardimp.h"

#include "Vexo/ui/uimanager.h"
#include "platform/gameform.h"
#include "source/frame/rtcontext.h"

SoftKeyboardImp& SoftKeyboardImp::Instance()
{
    static SoftKeyboardImp instance;
    return instance;
}

bool SoftKeyboardImp::Show(const std::string&, int, int)
{
    RefPtr<RTContext> context = RTContext::CurrentRef();
    if (!context || !context->GetUIManager())
        return false;
    context->GetUIManager()->PostMessage(RTContext::kEventKeyboardShown, 0, 0, nullptr);
    // A context without a form still gets its message; only the focus step is skipped.
    if (GameForm* form = context->GetForm())
        form->SetKeyboardFocus();
    return false;
}

bool SoftKeyboardImp::Hide()
{
    RefPtr<RTContext> context = RTContext::CurrentRef();
    if (!context || !context->GetUIManager())
        return false;
    context->GetUIManager()->PostMessage(RTContext::kEventKeyboardHidden, 0, 0, nullptr);
    // The same answer as without a context, so the result doesn't tell a caller whether the
    // message was posted.
    return false;
}
