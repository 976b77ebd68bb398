#include "source/net/kezexponentstompclient.h"

#include "Vexo/base/valuetext.h"
#include "source/net/feedbroadcast.h"
#include "source/net/feedtexts.h"
#include "source/net/subscribedexponent.h"
#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/stringids.h"

#include <atomic>
#include <cstdio>

namespace {


std::atomic<KezExponentStompClient*> instance{nullptr};

}  // namespace

KezExponentStompClient::KezExponentStompClient()
{
    SetErrorCallback(&KezExponentStompClient::OnSocketError);
    instance = this;
}

KezExponentStompClient::~KezExponentStompClient()
{
    StopConnecting();
    KezExponentStompClient* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

KezExponentStompClient* KezExponentStompClient::Instance() { return instance.load(); }

std::string KezExponentStompClient::GetUrl() { return AppConfig::GetRealtimeFeedUrl(); }

void KezExponentStompClient::OnSocketOpen() { SendConnect(BearerToken()); }

void KezExponentStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    std::printf("KezExponentStompClient Error %d(%s)", error.code, error.message.c_str());
    FeedBroadcast::Send(kEventIndexError);
}

bool KezExponentStompClient::Subscribe(const std::string& topic, std::string& id)
{
    if (topic.empty())
        return false;
    if (topic.find("securitiesIndex") != std::string::npos) {
        int number = 0;
        size_t dot = topic.find('.');
        if (dot != std::string::npos)
            ParseValue<int>(topic.substr(dot + 1), &number);
        id = "sub-" + std::to_string(number);
    } else if (topic.find("taiex") != std::string::npos) {
        id = "sub-2";
    } else if (topic.find("tpex") != std::string::npos) {
        id = "sub-3";
    }
    if (EnsureConnected(id, topic) != kReady)
        return false;
    if (auto* existing = static_cast<SubscribedExponent*>(FindSubscription(topic))) {
        existing->SetKey(id);
        if (!existing->IsEmpty())
            return true;
        existing->Reset();
    }
    return KezStompClient::Subscribe(id, topic);
}

void KezExponentStompClient::OnMessage(const std::string& id, const std::string& destination,
                                       const std::string& body)
{
    auto* object = static_cast<SubscribedExponent*>(FindSubscription(destination));
    if (!object) {
        auto created = std::make_unique<SubscribedExponent>();
        object = created.get();
        AddSubscription(destination, std::move(created));
    }
    object->SetKey(id);
    if (destination == FeedTexts::Get(StringId::kMainContributionTopic) ||
        destination == FeedTexts::Get(StringId::kSecondContributionTopic))
        object->StoreContent(body);
    else
        object->ParseContent(body);
    FeedBroadcast::Send(kEventIndexData, object->Key());
}
