#pragma once
#include "source/net/kezstompclient.h"

#include <string>

// The Brisvane minute K-bar feed: bars into BrisvaneKBars objects registered
// under the subscription id; event 50 with the interval as data, 56 socket
// error. Connects only once something subscribes.
class BrisvaneStockMinuteKBarStomp : public KezStompClient {
public:
    BrisvaneStockMinuteKBarStomp();
    ~BrisvaneStockMinuteKBarStomp() override;

    static BrisvaneStockMinuteKBarStomp* Instance();

    // interval in minutes as text; writes the subscription id; true when subscribed.
    bool Subscribe(const std::string& interval, const std::string& symbol, std::string& id);

    std::string GetUrl() override;
    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;

    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);
};
