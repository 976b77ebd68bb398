#pragma once
#include "source/net/kezstompclient.h"

#include <string>

// What the Kez five-level feeds (stocks and warrants) have in common: order
// books into SubscribedFivePrice objects registered under the code, each
// message announced with the feed's data event. A subclass supplies the
// address and its own error callback.
class KezFivePriceStompClient : public KezStompClient {
public:
    // Writes "sub-" and the code into id; true when the code's five-level book is subscribed.
    bool SubscribeFivePrice(const std::string& code, std::string& id);

    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;

protected:
    explicit KezFivePriceStompClient(int dataEvent) : dataEvent_(dataEvent) {}

private:
    int dataEvent_;
};
