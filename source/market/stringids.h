#pragma once

// Names for the string-table ids the code uses. Every id named here, and
// every literal id passed to StringPreset::GetString, must exist in
// media/string.txt; the media lint test checks both.
namespace StringId {

// Market texts.
constexpr int kRiseArrow = 1;
constexpr int kFallArrow = 2;
constexpr int kMinuteLabel = 11;          // "%04d"-style minute label of a K-bar
constexpr int kErrorFallback = 16;        // a failure without a text of its own, with its code
constexpr int kPercentInBrackets = 22;    // the change percentage after a price
constexpr int kUnitTenThousand = 35;      // the unit word of 10^4
constexpr int kUnitHundredMillion = 36;   // the unit word of 10^8
constexpr int kVolumeUnit = 50;
constexpr int kNetBuySell = 60;
constexpr int kLimitPriceWrap = 97;
constexpr int kColourTag = 115;

// Broker groups 0 to 5.
constexpr int kBrokerGroupFirst = 1801;

// The application palette (20 entries) and the change-level colours.
constexpr int kPaletteFirst = 7001;
constexpr int kChangeLevelFirst = 11001;
constexpr int kChangeLevelFlat = 11009;

// Error texts the program shows for transport failures.
constexpr int kErrorUnusableReply = 9037;
constexpr int kErrorTransport = 9038;
constexpr int kErrorOffline = 9039;
constexpr int kErrorNotJson = 9049;
constexpr int kErrorRefused = 9050;

// The busy indicator's question after a long wait.
constexpr int kLoadingTimeOut = 1029;

// Window title and the release-notes address.
constexpr int kAppTitle = 10000;
constexpr int kReleaseNotesUrl = 10011;

} // namespace StringId
