#include "source/net/kezwarrantstompclient.h"

#include "source/net/feedbroadcast.h"
#include "source/net/feedtexts.h"
#include "source/net/subscribedfiveprice.h"
#include "source/shell/appconfig.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr int kDataEvent = 65;
constexpr int kErrorEvent = 66;
constexpr size_t kIdPrefixLength = 4;  // "sub-"

std::atomic<KezWarrantStompClient*> instance{nullptr};

}  // namespace

KezWarrantStompClient::KezWarrantStompClient()
{
    SetErrorCallback(&KezWarrantStompClient::OnSocketError);
    instance = this;
}

KezWarrantStompClient::~KezWarrantStompClient()
{
    StopConnecting();
    KezWarrantStompClient* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

KezWarrantStompClient* KezWarrantStompClient::Instance() { return instance.load(); }

std::string KezWarrantStompClient::GetUrl() { return AppConfig::GetWarrantFeedUrl(); }

void KezWarrantStompClient::OnSocketOpen() { SendConnect(BearerToken()); }

void KezWarrantStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    std::printf("KezWarrantStompClient Error %d(%s)", error.code, error.message.c_str());
    FeedBroadcast::Send(kErrorEvent);
}

bool KezWarrantStompClient::SubscribeFivePrice(const std::string& code, std::string& id)
{
    std::string destination = FeedTexts::Get(FeedTexts::kFivePrice, code);
    id = "sub-" + code;
    if (EnsureConnected(id, destination) != kReady)
        return false;
    return Subscribe(id, destination);
}

void KezWarrantStompClient::OnMessage(const std::string& id, const std::string&, const std::string& body)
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
