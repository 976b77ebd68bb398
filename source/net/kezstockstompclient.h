#pragma once
#include "source/net/kezfivepricestompclient.h"

#include <string>

// The Kez stock five-level feed: order books into SubscribedFivePrice
// objects, registered under the stock code; data event 63, error event 64.
class KezStockStompClient : public KezFivePriceStompClient {
public:
    KezStockStompClient();
    ~KezStockStompClient() override;

    static KezStockStompClient* Instance();

    std::string GetUrl() override;

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);
};
