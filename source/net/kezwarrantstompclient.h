#pragma once
#include "source/net/kezstompclient.h"

#include <string>

// The Kez warrant five-level feed: order books into SubscribedFivePrice
// objects, registered under the warrant code; data event 65, error event 66.
class KezWarrantStompClient : public KezStompClient {
public:
    KezWarrantStompClient();
    ~KezWarrantStompClient() override;

    static KezWarrantStompClient* Instance();

    // Writes "sub-" and the code into id; true when the warrant's five-level book is subscribed.
    bool SubscribeFivePrice(const std::string& code, std::string& id);

    std::string GetUrl() override;
    void OnSocketOpen() override;
    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);
};
