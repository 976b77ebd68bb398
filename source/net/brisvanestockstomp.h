#pragma once
#include "source/net/injectedmessages.h"
#include "source/net/kezstompclient.h"

#include <string>

// The Brisvane stock feed: live quotes into BrisvaneStock objects registered
// under the stock symbol (key "sub-" + symbol). The data service also hands
// its replies for a stock to OnMessage, with a destination naming the kind
// of reply; each kind fills its own field of the stock and has its own event.
//
// Events: 46 live quote (data 1) or average volume (data 0), 47 match list,
// 48 sell/buy totals, 49 socket error, 50 minute K-bar text, 51 K-bar text of
// one interval, 52 flow minutes, 53 to 55 the three candle texts.
class BrisvaneStockStomp : public KezStompClient {
public:
    BrisvaneStockStomp();
    ~BrisvaneStockStomp() override;

    static BrisvaneStockStomp* Instance();

    // Writes "sub-" + symbol into id; true when the symbol's quotes are
    // subscribed (or already were).
    bool Subscribe(const std::string& symbol, std::string& id);

    std::string GetUrl() override;
    void OnSocketOpen() override;
    // From the client's own frames the message is applied at once; from any
    // other caller (any thread) it is queued and applied by the next tick.
    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;
    void Tick(float dt) override;

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);

private:
    void Apply(const std::string& id, const std::string& destination, const std::string& body);

    InjectedMessages injected_;
};
