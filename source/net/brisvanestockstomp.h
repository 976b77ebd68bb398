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
    // From the client's own frames the message is applied at once; from any
    // other caller (any thread) it is queued and applied by the next tick.
    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;
    void Tick(float dt) override;

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);

    // How many screens follow the symbol's trades (see FollowedTrades). The
    // stock objects keep live trades only for followed symbols: one that
    // loses its last follower gives its trades back at the next tick.
    // Main thread only.
    static int Followers(const std::string& symbol);

private:
    friend class FollowedTrades;
    static void Follow(const std::string& symbol, int change);

    void Apply(const std::string& id, const std::string& destination, const std::string& body);
    void ReleaseUnfollowed();

    InjectedMessages injected_;
};

// A screen's hold on the trades (the rows) of the stock it shows: while
// any screen follows a stock, its live trades are kept; every other
// subscribed stock (a watch list's rows, a board's) keeps only its quote.
// Main thread only, like the screens.
class FollowedTrades {
public:
    FollowedTrades() = default;
    ~FollowedTrades() { Set(std::string()); }
    FollowedTrades(const FollowedTrades&) = delete;
    FollowedTrades& operator=(const FollowedTrades&) = delete;

    // Follows symbol from now on (none when empty), the one before no more.
    void Set(const std::string& symbol);
    const std::string& Symbol() const { return symbol_; }

private:
    std::string symbol_;
};
