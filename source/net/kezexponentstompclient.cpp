/*
 * Subscribes index topics on the realtime feed, fills one object per destination from the messages
 * that arrive, and broadcasts each update. Subscribe settles the id first, then lets the base
 * class connect or queue the topic, and goes on to the subscription itself only in the ready
 * state. OnMessage finds or creates the object, so a topic may have none until its first message.
 */
#include "source/net/kezexponentstompclient.h"

#include "Vexo/base/valuetext.h"
#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/instanceslot.h"
#include "source/frame/stringids.h"
#include "source/net/feedbroadcast.h"
#include "source/net/feedtexts.h"
#include "source/net/subscribedexponent.h"

namespace {

InstanceSlot<KezExponentStompClient> instance;

}  // namespace

KezExponentStompClient::KezExponentStompClient()
{
    SetErrorCallback(&KezExponentStompClient::OnSocketError);
    instance.Set(this);
}

KezExponentStompClient::~KezExponentStompClient()
{
    // Waits for a running connection attempt and bars later ones while the virtual GetUrl of this
    // class can still be called.
    StopConnecting();
    instance.Clear(this);
}

KezExponentStompClient* KezExponentStompClient::Instance() { return instance.Get(); }

std::string KezExponentStompClient::GetUrl() { return AppConfig::GetRealtimeFeedUrl(); }

void KezExponentStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    ReportSocketError("KezExponentStompClient", error, kEventIndexError);
}

bool KezExponentStompClient::Subscribe(const std::string& topic, std::string& id)
{
    if (topic.empty())
        return false;
    // securitiesIndex.7 gives sub-7; without a dot the number stays 0, giving sub-0.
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
    // False can mean merely not yet: the topic is pending and gets subscribed once CONNECTED
    // arrives.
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
    auto* object = FindOrAddSubscription<SubscribedExponent>(destination);
    object->SetKey(id);
    if (destination == FeedTexts::Get(StringId::kMainContributionTopic) ||
        destination == FeedTexts::Get(StringId::kSecondContributionTopic))
        object->StoreContent(body);
    else
        object->ParseContent(body);
    FeedBroadcast::Send(kEventIndexData, object->Key());
}
