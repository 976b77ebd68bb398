#include "source/net/subscribedfiveprice.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

namespace {

void Pairs(const std::string& text, std::vector<SubscribedFivePrice::Level>& levels)
{
    levels.clear();
    StringSplitter<> values(text, ',');
    for (int i = 0; i + 1 < values.Count(); i += 2) {
        float price = 0.0f;
        float volume = 0.0f;
        ParseValue<float>(values[i], &price);
        ParseValue<float>(values[i + 1], &volume);
        levels.emplace_back(price, volume);
    }
}

}  // namespace

bool SubscribedFivePrice::ParseBody(const std::string& text)
{
    MarkupNode root;
    if (!JsonDocument(&root).Parse(text))
        return false;
    if (MarkupNode* buy = root.FindChild("depthBuy"))
        depthBuy_ = buy->Value();
    if (MarkupNode* sell = root.FindChild("depthSell"))
        depthSell_ = sell->Value();
    return true;
}

void SubscribedFivePrice::GetDepthBuy(std::vector<Level>& levels) const
{
    Pairs(depthBuy_, levels);
}

void SubscribedFivePrice::GetDepthSell(std::vector<Level>& levels) const
{
    Pairs(depthSell_, levels);
}
