#pragma once

// The numbers of the events the windows receive (UIEvent::id) that no single
// class owns: those of the feed clients, of the stock page frames to their
// pages, and those that screens send one another. The services name their
// own replies (GameCenter, SchoolApi, SchoolStomp, PresetRefresh,
// DownloadManager, ImageCache), the window its input (RTContext), the
// platform dialogs theirs (ImageFileDialog, VideoPlayDialog); each number has
// one name, in one of these places. tools/check_registries.py keeps it so.
enum AppEvent : int {
    // Both data services: a management reply says the session was taken over
    // (text: the service's message); a request begins (value 1) or ends (0),
    // data: the request.
    kMsgForcedSignOut = 2,
    kMsgBusy = 27,

    // Screens to one another.
    kEventShowWarrant = 2,  // to a warrant chart frame (target): data, the warrant record
    kEventSearch = 4,       // the search key on the main frame
    kEventPickColumns = 5,  // a block view asks its parent for the column picker
    kEventShowText = 6,     // to a message box: show the text
    kEventAction = 30,      // the clipboard menu performed an action: value, its bit
    kEventTitle = 32,       // a dialog's title text for the background window
    kEventListMode = 36,    // a list or chart switched its display mode
    kEventGroupsChanged = 42,  // the stock groups were edited

    // The application: value 0 the day's reset, FeedBroadcast::kConnectionLost
    // a feed's socket was lost. Screens subscribe again.
    kEventDailyReset = 26,

    // A stock page frame to its pages.
    kEventStockSelected = 35,   // another stock was selected
    kEventQuoteRefreshed = 37,  // the selected stock's live quote was rebuilt
    kEventQuoteFound = 38,      // the pending quote lookup of the selected stock completed
    kEventBarsLoaded = 39,      // the selected stock's minute bars were rebuilt
    kEventNoData = 40,          // a pre-open quote is shown instead of the live one
    kEventLargeTrades = 41,     // the large-trade list changed

    // The feed clients (FeedBroadcast): text, the subscription key.
    kEventFuturesQuote = 43,
    kEventFuturesMainQuote = 44,
    kEventFuturesError = 45,
    kEventStockQuote = 46,
    kEventMatchList = 47,
    kEventSellBuy = 48,
    kEventStockError = 49,
    kEventMinuteBars = 50,  // data: the interval
    kEventKBars = 51,
    kEventFlowMinutes = 52,
    kEventDailyCandles = 53,
    kEventWeeklyCandles = 54,
    kEventMonthlyCandles = 55,
    kEventMinuteBarsError = 56,
    kEventIndexData = 61,
    kEventIndexError = 62,
    kEventFivePrice = 63,
    kEventFivePriceError = 64,
    kEventWarrantQuote = 65,
    kEventWarrantError = 66,

    // The data service's broker list.
    kMsgBrokerList = 178,
};
