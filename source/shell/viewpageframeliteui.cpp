#include "source/shell/viewpageframeliteui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"

void ViewPageframeLiteUI::OnCreate(CreateContext* context)
{
    ViewPageframeUI::OnCreate(context);
    YRObject* bgObject = GetProject().FindObject("BgPanel");
    const YRObject* baseObject = GetProject().FindObject("BgBasePanel");
    Control* bg = bgObject ? bgObject->GetControl() : nullptr;
    const Control* base = baseObject ? baseObject->GetControl() : nullptr;
    if (bg && base) {
        bg->Left = base->Left;
        bg->Width = base->Width;
        SetDesignSize(base->Width, base->Height);
        bgObject->RebuildProperties();
    }
    SetExactClass(true);
}
