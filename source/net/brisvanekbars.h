#pragma once
#include "source/net/kbar.h"
#include "source/net/subscription.h"

#include <string>
#include <vector>

// The bars of a "kbars" text: the minute K-bar feed's data object, and the
// object screens build to read a stored K-bar text. Every parse appends; the
// list is never emptied.
class BrisvaneKBars : public Subscription {
public:
    explicit BrisvaneKBars(int shift = 0) : shift_(shift) {}

    bool IsEmpty() const override { return bars_.empty(); }
    // {"kbars": [...]} or the array itself; answers true even when the text
    // is not JSON or holds no "kbars" (nothing is added then). Only an empty
    // text answers false.
    bool ParseBody(const std::string& text) override;

    const std::vector<KBar>& Bars() const { return bars_; }
    std::vector<KBar>& Bars() { return bars_; }
    int Shift() const { return shift_; }

private:
    std::vector<KBar> bars_;
    int shift_ = 0;
};
