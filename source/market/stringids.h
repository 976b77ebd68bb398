#pragma once
#include "source/shell/resultcodes.h"

// Names for the string-table ids the code uses. Every id named here, and
// every literal id passed to StringPreset::GetString, must exist in
// media/string.txt; the media lint test checks both.
namespace StringId {

// Market texts.
constexpr int kRiseArrow = 1;
constexpr int kFallArrow = 2;
constexpr int kFlatMark = 3;              // the dash of an unchanged price
constexpr int kMinuteLabel = 11;          // "%04d"-style minute label of a K-bar
constexpr int kPercentInBrackets = 22;    // the change percentage after a price
constexpr int kUnitTenThousand = 35;      // the unit word of 10^4
constexpr int kUnitHundredMillion = 36;   // the unit word of 10^8
constexpr int kVolumeUnit = 50;
constexpr int kNetBuySell = 60;
constexpr int kNoData = 87;
constexpr int kNoStockData = 88;          // no data for the stock shown
constexpr int kLimitPriceWrap = 97;
constexpr int kCodeAndName = 99;          // a stock's code and name, "%s %s "
constexpr int kColourTag = 115;
constexpr int kPricesLine = 121;          // a K-bar's date, open, high, low and close
constexpr int kVolumeLine = 122;          // a K-bar's volume
constexpr int kDayLine = 123;             // the day's open, high, low and volume
constexpr int kChartReadOut = 132;        // a warrant chart's time, price, volume and VP

// Number and date formats.
constexpr int kFormatTwoDecimals = 9;     // "%.2f"
constexpr int kFormatInt = 10;            // "%d"
// "%d": counts, and the text of a failure without one of its own, with its code.
constexpr int kFormatNumber = 16;
constexpr int kFormatWholePercent = 70;   // "%.0f%%"
constexpr int kFormatDateDots = 103;      // "%04d.%02d.%02d"
constexpr int kFormatMonthDay = 106;      // "%02d/%02d"
constexpr int kFormatDate = 107;          // "%04d/%02d/%02d"
constexpr int kFormatPercent = 8162;      // "%.2f%%"
constexpr int kFormatLots = 8170;         // "%d lots"

// The chips page's day and window read-outs.
constexpr int kChipsDayPrices = 8168;     // date, open, high, low, close and volume
constexpr int kChipsDayTrades = 8184;     // date, lots bought and sold
constexpr int kChipsWindowNet = 8183;     // first and last date, net lots in their colour

// Realtime charts: the volume-price colour (also the first of the fighting
// view's level colours) and the high/low marks of today and the day before.
constexpr int kVpColour = 10022;
constexpr int kHighLowToday = 10043;
constexpr int kHighLowPrevious = 10044;

// Broker groups 0 to 5.
constexpr int kBrokerGroupFirst = 1801;

// The application palette (20 entries) and the change-level colours.
constexpr int kPaletteFirst = 7001;
constexpr int kChangeLevelFirst = 11001;
constexpr int kChangeLevelFlat = 11009;

// Error texts the program shows for transport failures.
constexpr int kErrorUnusableReply = 9037;
constexpr int kErrorTransport = ResultCode::kTransport;
constexpr int kErrorOffline = 9039;
constexpr int kErrorNotJson = 9049;
constexpr int kErrorRefused = ResultCode::kRefused;

// The busy indicator's question after a long wait.
constexpr int kLoadingTimeOut = 1029;

// Window title and the release-notes address.
constexpr int kAppTitle = 10000;
constexpr int kReleaseNotesUrl = 10011;

} // namespace StringId
