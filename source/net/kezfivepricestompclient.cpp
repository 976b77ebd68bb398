/*
 * Subscribes a code's order book under an id built from the code; each message's id then gives the
 * code back, which selects the object to fill before the data event is broadcast.
 */
#include "source/net/kezfivepricestompclient.h"

#include "source/frame/stringids.h"
#include "source/net/feedbroadcast.h"
#include "source/net/feedtexts.h"
#include "source/net/subscribedfiveprice.h"

namespace {

constexpr size_t kIdPrefixLength = 4;  // "sub-"

}  // namespace

bool KezFivePriceStompClient::SubscribeFivePrice(const std::string& code, std::string& id)
{
    std::string destination = FeedTexts::Get(StringId::kFivePriceTopic, code);
    id = "sub-" + code;
    if (EnsureConnected(id, destination) != kReady)
        return false;
    return Subscribe(id, destination);
}

void KezFivePriceStompClient::OnMessage(const std::string& id, const std::string&, const std::string& body)
{
    // A shorter id would make substr throw; sub-2330 gives 2330, and a bare prefix gives an empty
    // code.
    if (id.size() < kIdPrefixLength)
        return;
    std::string code = id.substr(kIdPrefixLength);
    auto* object = FindOrAddSubscription<SubscribedFivePrice>(code);
    object->SetKey(id);
    object->ParseContent(body);
    FeedBroadcast::Send(dataEvent_, object->Key());
}
