#include "source/net/kezwarrantstompclient.h"

#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"

#include <atomic>

namespace {


std::atomic<KezWarrantStompClient*> instance{nullptr};

}  // namespace

KezWarrantStompClient::KezWarrantStompClient() : KezFivePriceStompClient(kEventWarrantQuote)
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

void KezWarrantStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    ReportSocketError("KezWarrantStompClient", error, kEventWarrantError);
}
