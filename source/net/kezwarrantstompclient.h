#pragma once
#include "source/net/kezfivepricestompclient.h"

#include <string>

// The Kez warrant five-level feed: order books into SubscribedFivePrice
// objects, registered under the warrant code; data event 65, error event 66.
class KezWarrantStompClient : public KezFivePriceStompClient {
public:
    KezWarrantStompClient();
    ~KezWarrantStompClient() override;

    static KezWarrantStompClient* Instance();

    std::string GetUrl() override;
    // Few screens show warrants: the feed stays idle until one asks.
    void ConnectAhead() override {}

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);
};
