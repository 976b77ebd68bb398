/*
 * Binds the shared five-level handling to the realtime feed address, the stock events and an
 * instance slot held from construction to destruction.
 */
#include "source/net/kezstockstompclient.h"

#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/instanceslot.h"

namespace {

InstanceSlot<KezStockStompClient> instance;

}  // namespace

KezStockStompClient::KezStockStompClient() : KezFivePriceStompClient(kEventFivePrice)
{
    SetErrorCallback(&KezStockStompClient::OnSocketError);
    instance.Set(this);
}

KezStockStompClient::~KezStockStompClient()
{
    // Comes before the base destructor because a running attempt calls this class's GetUrl from
    // its task.
    StopConnecting();
    instance.Clear(this);
}

KezStockStompClient* KezStockStompClient::Instance() { return instance.Get(); }

std::string KezStockStompClient::GetUrl() { return AppConfig::GetRealtimeFeedUrl(); }

void KezStockStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    ReportSocketError("KezStockStompClient", error, kEventFivePriceError);
}
