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
        // The whole frame's clear panel and the list's panel are for the
        // list beside the pages, which this frame does not have: hidden, they
        // do not hang out of the window at its left and bottom.
        for (const char* name : {"BasePanel", "StockListPanel"}) {
            YRObject* object = GetProject().FindObject(name);
            if (Control* control = object ? object->GetControl() : nullptr) {
                control->Visible = false;
                object->RebuildProperties();
            }
        }
    }
    SetExactClass(true);
}
