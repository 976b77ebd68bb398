/*
 * Gives the five-level feed client its warrant address, error event and error callback, and keeps
 * the running client in a slot that Instance reads.
 */
#include "source/net/kezwarrantstompclient.h"

#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/instanceslot.h"

namespace {

InstanceSlot<KezWarrantStompClient> instance;

}  // namespace

KezWarrantStompClient::KezWarrantStompClient() : KezFivePriceStompClient(kEventWarrantQuote)
{
    // Replaces the base class's default callback, so errors are reported under this client's name
    // and event.
    SetErrorCallback(&KezWarrantStompClient::OnSocketError);
    instance.Set(this);
}

KezWarrantStompClient::~KezWarrantStompClient()
{
    StopConnecting();
    instance.Clear(this);
}

KezWarrantStompClient* KezWarrantStompClient::Instance() { return instance.Get(); }

std::string KezWarrantStompClient::GetUrl() { return AppConfig::GetWarrantFeedUrl(); }

void KezWarrantStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    ReportSocketError("KezWarrantStompClient", error, kEventWarrantError);
}
