#pragma once
#include "source/net/kezstompclient.h"

#include <string>

// The Kez index feed: index quotes into SubscribedExponent objects,
// registered under their destination; data event 61, error event 62.
class KezExponentStompClient : public KezStompClient {
public:
    KezExponentStompClient();
    ~KezExponentStompClient() override;

    static KezExponentStompClient* Instance();

    // The id is chosen from the topic (securitiesIndex.N gives sub-N, taiex
    // sub-2, tpex sub-3, otherwise the caller's) and written back. True when
    // the index is subscribed or already holds data.
    bool Subscribe(const std::string& topic, std::string& id);

    std::string GetUrl() override;
    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);
    using KezStompClient::Subscribe;
};
