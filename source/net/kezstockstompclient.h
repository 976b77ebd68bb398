#pragma once
#include "source/net/kezstompclient.h"

#include <string>

// The Kez stock five-level feed: order books into SubscribedFivePrice
// objects, registered under the stock code; data event 63, error event 64.
class KezStockStompClient : public KezStompClient {
public:
    KezStockStompClient();
    ~KezStockStompClient() override;

    static KezStockStompClient* Instance();

    // Writes "sub-" and the code into id; true when the code's five-level book is subscribed.
    bool SubscribeFivePrice(const std::string& code, std::string& id);

    std::string GetUrl() override;
    void OnSocketOpen() override;
    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);
};
