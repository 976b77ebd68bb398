#include "source/net/kezstockstompclient.h"

#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"

#include <atomic>

namespace {


std::atomic<KezStockStompClient*> instance{nullptr};

}  // namespace

KezStockStompClient::KezStockStompClient() : KezFivePriceStompClient(kEventFivePrice)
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

void KezStockStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    ReportSocketError("KezStockStompClient", error, kEventFivePriceError);
}
