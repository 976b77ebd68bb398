/*
 * Feeds futures messages into SubscribedFuture objects and announces each one with an event.
 * Messages that arrive outside this client's tick are queued by OnMessage and applied at the start
 * of the next Tick; those that arrive during it are applied at once. Both ways end in Apply.
 */
#include "source/net/brisvanefuturestomp.h"

#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/instanceslot.h"
#include "source/frame/stringids.h"
#include "source/net/feedbroadcast.h"
#include "source/net/feedtexts.h"
#include "source/net/subscribedfuture.h"

namespace {


InstanceSlot<BrisvaneFutureStomp> instance;

}  // namespace

BrisvaneFutureStomp::BrisvaneFutureStomp()
{
    SetErrorCallback(&BrisvaneFutureStomp::OnSocketError);
    instance.Set(this);
}

BrisvaneFutureStomp::~BrisvaneFutureStomp()
{
    // Connecting is stopped before the instance slot is cleared and the members are destroyed.
    StopConnecting();
    instance.Clear(this);
}

BrisvaneFutureStomp* BrisvaneFutureStomp::Instance() { return instance.Get(); }

std::string BrisvaneFutureStomp::GetUrl() { return AppConfig::GetFuturesFeedUrl(); }

void BrisvaneFutureStomp::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    ReportSocketError("BrisvaneFutureStomp", error, kEventFuturesError);
}

bool BrisvaneFutureStomp::Subscribe(const std::string& destination, std::string& id)
{
    // The id is set even when the answer is false because the connection is not ready.
    id = destination;
    if (EnsureConnected(id, destination) != kReady)
        return false;
    return KezStompClient::Subscribe(id, destination);
}

void BrisvaneFutureStomp::Tick(float dt)
{
    // The scope must cover the base tick too: OnMessage checks it to tell this client's own frames
    // from outside calls.
    InjectedMessages::TickScope scope(this);
    for (const InjectedMessages::Message& message : injected_.Take())
        Apply(message.id, message.destination, message.body);
    KezStompClient::Tick(dt);
}

void BrisvaneFutureStomp::OnMessage(const std::string& id, const std::string& destination, const std::string& body)
{
    if (!InjectedMessages::IsTicking(this)) {
        injected_.Push(id, destination, body);
        return;
    }
    Apply(id, destination, body);
}

void BrisvaneFutureStomp::Apply(const std::string& id, const std::string& destination, const std::string& body)
{
    auto* future = FindOrAddSubscription<SubscribedFuture>(destination);
    future->SetKey(id);
    future->ParseContent(body);
    // Sent after the parse, so a receiver that looks up the key finds the new content.
    FeedBroadcast::Send(destination == FeedTexts::Get(StringId::kFuturesKBarTopic) ? kEventFuturesMainQuote
                                                                                   : kEventFuturesQuote,
                        future->Key());
}
