#pragma once

class ViewPageframeUI;

// The page frame's live trade as the flow pages fold it into their newest
// row: only from 09:00 Taiwan time, only a regular-session match (a trade
// stamped before 09:00 is the pre-open match) with a finite price and a
// plausible date.
class FlowLiveTrade {
public:
    // False, leaving this untouched, when the frame has no subscription or
    // the trade does not qualify. Without needDayRange a quote that has not
    // sent the day's range qualifies too: high and low are then the larger
    // and the smaller of the day's open and the price, and dayRange is false.
    bool Read(ViewPageframeUI* host, bool needDayRange = true);

    int year = 0, month = 0, day = 0;
    double price = 0, open = 0, high = 0, low = 0;
    bool dayRange = false;
    // The day's accumulated volume.
    int volume = 0;
};
