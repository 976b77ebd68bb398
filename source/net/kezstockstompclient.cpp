#include "source/net/kezstockstompclient.h"

#include "source/net/feedbroadcast.h"
#include "source/net/feedtexts.h"
#include "source/net/subscribedfiveprice.h"
#include "source/shell/appconfig.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr int kDataEvent = 63;
constexpr int kErrorEvent = 64;
constexpr size_t kIdPrefixLength = 4;  // "sub-"

std::atomic<KezStockStompClient*> instance{nullptr};

}  // namespace

KezStockStompClient::KezStockStompClient()
{
    SetErrorCallback(&KezStockStompClient::OnSocketError);
    instance = this;
}

KezStockStompClient::~KezStockStompClient()
{
    StopConnecting();
    KezStockStompClient* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

KezStockStompClient* KezStockStompClient::Instance() { return instance.load(); }

std::string KezStockStompClient::GetUrl() { return AppConfig::GetRealtimeFeedUrl(); }

void KezStockStompClient::OnSocketOpen() { SendConnect(BearerToken()); }

void KezStockStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    std::printf("KezStockStompClient Error %d(%s)", error.code, error.message.c_str());
    FeedBroadcast::Send(kErrorEvent);
}

bool KezStockStompClient::SubscribeFivePrice(const std::string& code, std::string& id)
{
    std::string destination = FeedTexts::Get(FeedTexts::kFivePrice, code);
    id = "sub-" + code;
    if (EnsureConnected(id, destination) != kReady)
        return false;
    return Subscribe(id, destination);
}

void KezStockStompClient::OnMessage(const std::string& id, const std::string&, const std::string& body)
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
    FeedBroadcast::Send(kDataEvent, object->Key());
}
