#pragma once
#include "source/net/injectedmessages.h"
#include "source/net/kezstompclient.h"

#include <string>

// The Brisvane futures feed: quotes and K-bar arrays into SubscribedFuture
// objects registered under the destination (key: the subscription id).
// Events: 44 for the main futures destination, 43 for any other, 45 socket
// error. The data service may hand replies to OnMessage from any thread.
class BrisvaneFutureStomp : public KezStompClient {
public:
    BrisvaneFutureStomp();
    ~BrisvaneFutureStomp() override;

    static BrisvaneFutureStomp* Instance();

    // The id becomes the destination itself; true when subscribed.
    bool Subscribe(const std::string& destination, std::string& id);

    std::string GetUrl() override;
    // Applied at once from the client's own frames, else queued for the next tick.
    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;
    void Tick(float dt) override;

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);

private:
    void Apply(const std::string& id, const std::string& destination, const std::string& body);

    InjectedMessages injected_;
};
