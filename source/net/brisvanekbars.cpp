/*
 * Reads a K-bar JSON text and appends its bars, each built with this object's shift.
 */
#include "source/net/brisvanekbars.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

bool BrisvaneKBars::ParseBody(const std::string& text)
{
    if (text.empty())
        return false;
    MarkupNode root;
    // A bare array such as [a,b] is wrapped as {"kbars":[a,b]}, so one loop serves both forms.
    bool parsed = text[0] == '[' ? JsonDocument(&root).Parse("{\"kbars\":" + text + "}")
                                 : JsonDocument(&root).Parse(text);
    if (!parsed)
        return true;
    for (MarkupNode* node = root.FindChild("kbars"); node; node = root.FindNextChild()) {
        KBar bar;
        bar.FromJson(*node, shift_);
        bars_.push_back(std::move(bar));
    }
    return true;
}
