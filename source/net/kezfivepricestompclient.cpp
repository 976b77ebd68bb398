#include "source/net/kezfivepricestompclient.h"

#include "source/net/feedbroadcast.h"
#include "source/net/feedtexts.h"
#include "source/net/subscribedfiveprice.h"
#include "source/frame/stringids.h"

#include <cstdio>
#include <memory>

namespace {

constexpr size_t kIdPrefixLength = 4;  // "sub-"

}  // namespace

void KezFivePriceStompClient::OnSocketOpen() { SendConnect(BearerToken()); }

void KezFivePriceStompClient::ReportSocketError(const char* client, const WsClient::Error& error, int errorEvent)
{
    std::printf("%s Error %d(%s)", client, error.code, error.message.c_str());
    FeedBroadcast::Send(errorEvent);
}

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
    if (id.size() < kIdPrefixLength)
        return;
    std::string code = id.substr(kIdPrefixLength);
    auto* object = static_cast<SubscribedFivePrice*>(FindSubscription(code));
    if (!object) {
        auto created = std::make_unique<SubscribedFivePrice>();
        object = created.get();
        AddSubscription(code, std::move(created));
    }
    object->SetKey(id);
    object->ParseContent(body);
    FeedBroadcast::Send(dataEvent_, object->Key());
}
