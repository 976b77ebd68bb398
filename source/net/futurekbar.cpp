/*
 * Copies the members of one JSON quote object into a bar, matching them by name.
 */
#include "source/net/futurekbar.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"

void FutureKBar::FromJson(MarkupNode& node)
{
    if (MarkupNode* n = node.FindChild("date"))
        date = n->Value();
    if (MarkupNode* n = node.FindChild("hhmm"))
        hhmm = n->Value();
    // Each name is paired with its field's address, so another price needs only one more entry.
    const std::pair<const char*, double*> prices[] = {{"open", &open}, {"high", &high}, {"low", &low}, {"close", &close}};
    for (const auto& price : prices)
        if (MarkupNode* n = node.FindChild(price.first))
            ParseValue<double>(n->Value(), price.second);
    if (MarkupNode* n = node.FindChild("volume"))
        ParseValue<int>(n->Value(), &volume);
}
