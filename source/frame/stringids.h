#pragma once
#include "source/frame/resultcodes.h"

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

// Screen texts, by screen.
// Lists and charts.
constexpr int kAmountUnit = 38;           // "M" after an amount
constexpr int kFormatBillions = 58;       // " %.2f bn"
constexpr int kChangePercentTitle = 68;
constexpr int kGroupFull = 84;            // a watch-list group holds its most stocks
constexpr int kGroupDuplicate = 89;       // the group holds the stock already
constexpr int kClassificationTag = 98;    // "%.0s [%s]"
constexpr int kFormatYearMonth = 102;     // "%04d/%02d"
constexpr int kFormatDateKey = 108;       // "%04d%02d%02d"
constexpr int kFormatTime = 109;          // "%02d:%02d"
constexpr int kFormatPrice = 110;         // "%.2f"
constexpr int kColouredVolume = 113;      // "Vol <font color=...>%d</font>"
constexpr int kColouredQuote = 114;       // the price in its colour, then the volume
constexpr int kAverages5And20 = 117;      // MA5 and MA20 in their colours
constexpr int kMinuteLine = 124;          // a minute's time, price, average and volume
constexpr int kAverages5And10 = 129;      // MA5, MA10, ... in their colours
constexpr int kNoQuote = 147;
constexpr int kIndustryVolumeTitle = 152;
constexpr int kIndustryShareTitle = 160;
constexpr int kTotalPrefix = 164;         // "Total "
constexpr int kMinutePrefix = 165;        // "Minute "
constexpr int kNetSuffix = 166;           // " net"
constexpr int kPlaceholder = 806;         // "--"
constexpr int kNewHolder = 1806;
constexpr int kMainForceFlow = 2101;
constexpr int kMiddleFlow = 2102;
constexpr int kRetailFlow = 2103;
constexpr int kRankingName = 2111;
constexpr int kRankingRise = 2112;
constexpr int kRankingIndustry = 2113;
constexpr int kPerReadout = 2381;
constexpr int kPbrReadout = 2382;
constexpr int kBandPrices = 2384;
constexpr int kBandColours = 2386;
constexpr int kNoNewHolder = 8107;
constexpr int kFuturesInfo = 8512;
constexpr int kFlowInfo = 8513;
constexpr int kStrategyInfo = 8514;

// Account dialogs and the frame.
constexpr int kNoPhone = 1002;
constexpr int kNoCode = 1003;
constexpr int kCodeResent = 1004;
constexpr int kPasswordTooShort = 1005;
constexpr int kPasswordsDiffer = 1006;
constexpr int kRepetitionTooShort = 1007;
constexpr int kNoAccount = 1008;
constexpr int kNoReceiver = 1009;
constexpr int kRegistered = 1011;
constexpr int kSignOutQuestion = 1013;
constexpr int kNoAtSign = 1022;
constexpr int kResetStarted = 1025;
constexpr int kPasswordChanged = 1026;
constexpr int kForeignCharacter = 1028;
constexpr int kMailSent = 1046;
constexpr int kNoMailContent = 1047;
constexpr int kSecondWindowTitle = 1101;
constexpr int kPictureSaved = 1207;
constexpr int kPictureNotSaved = 1208;
constexpr int kVersion = 9102;
constexpr int kRegisterTitle = 10002;
constexpr int kResetPasswordTitle = 10003;
constexpr int kMailTitle = 10004;
constexpr int kVerifyTitle = 10005;
constexpr int kSocialPage = 10009;
constexpr int kHelpPage = 11050;
constexpr int kHelpFirstTitle = 11051;

// The market pages' indices and futures: their names and feed topics.
constexpr int kMainIndexName = 3002;
constexpr int kMainIndexTopic = 3003;
constexpr int kSecondIndexName = 3005;
constexpr int kSecondIndexTopic = 3006;
constexpr int kDayFuturesName = 3008;
constexpr int kFuturesTopic = 3009;
constexpr int kFuturesKBarTopic = 3012;
constexpr int kNightFuturesName = 3014;

// Realtime views.
constexpr int kFundsTitle = 59;
constexpr int kRiseValue = 111;           // a value in the rise colour
constexpr int kFallValue = 112;           // a value in the fall colour
constexpr int kAverageTextFirst = 7101;   // the moving averages' read-outs, one per line
constexpr int kUpdated = 10010;
constexpr int kSeriesColour = 10027;
constexpr int kWindLine = 10031;
constexpr int kWindTotal = 10032;
constexpr int kSeriesIcon = 10036;
constexpr int kPriceVolumeLine = 10040;   // a minute's time, price and volume
constexpr int kLiveFiveDay = 10041;
constexpr int kFiveDay = 10042;
constexpr int kReachDate = 10060;
constexpr int kReachTime = 10061;
constexpr int kOutCount = 10062;
constexpr int kInCount = 10063;
constexpr int kNumberColour = 10064;
constexpr int kHeaderColour = 10065;
constexpr int kFirstCorporate = 10071;
constexpr int kPanelRiseColour = 11038;
constexpr int kPanelFallColour = 11039;
constexpr int kPanelVolumeColour = 11045;

// Other screen texts.
constexpr int kChooseGroupFirst = 83;     // "請先選擇群組。"
constexpr int kMainlandCapital = 167;
constexpr int kTurnoverTitle = 69;
constexpr int kSmallFlowsCaption = 821;
constexpr int kNetFlowCount = 825;        // "淨流 %d"
constexpr int kInflowTitle = 2131;
constexpr int kOutflowTitle = 2132;
constexpr int kDaysCount = 8126;          // "%d天"
constexpr int kEntryTime = 10080;         // "進 %02d:%02d:%02d"
constexpr int kForeignCaption = 11021;

// The local feed destinations the data service's replies are put on.
constexpr int kKLineFeed = 3201;
constexpr int kSellBuyMinutesFeed = 3211;
constexpr int kMatchDetailsFeed = 4103;
constexpr int kAverageVolumeFeed = 4104;
constexpr int kSellBuyFeed = 4111;

} // namespace StringId
