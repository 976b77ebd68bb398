#pragma once
#include "source/frame/resultcodes.h"

// Names for the string-table ids the code uses: the code passes an id to the
// string table only by its name here (tools/check_registries.py keeps it so).
// Every id named here must exist in media/string.txt; the media lint test
// checks it.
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
constexpr int kLineNumber = 51;           // " 線 %d"
constexpr int kNetBuyWord = 52;           // " 買超 "
constexpr int kNetSellWord = 53;          // " 賣超 "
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
constexpr int kMacdLine = 125;            // DIF, MACD and OSC
constexpr int kKdLine = 126;              // K, D and J
constexpr int kRsiLine = 127;             // two RSIs with their windows
constexpr int kDmiLine = 131;             // +DI, -DI and ADX
constexpr int kMainCostLineFirst = 134;   // the main force's cost lines, one id each
constexpr int kAmountLine = 138;          // "金額 %.2f"
constexpr int kBiasTitle = 296;           // "乖離"
constexpr int kIndicatorPrefix = 297;     // "指標 "
constexpr int kTrendTitle = 298;          // "趨勢"
constexpr int kAverageEntry = 7201;       // a moving average in its colour: "MA%d %.2f%s"
constexpr int kCloseEntry = 7202;         // the close in a colour: "收盤 %.2f%s"
constexpr int kBandLinesFirst = 10016;    // the Bollinger bands' read-outs, one id a band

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
constexpr int kFormatWholeDays = 8127;    // "%.0f天"
constexpr int kSpacedDashes = 8100;       // "- -", a period without its figure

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

// The investor groups' names: "外資", "投信", "自營商" and "主力".
constexpr int kForeignInvestors = 161;
constexpr int kInvestmentTrusts = 162;
constexpr int kDealers = 163;
constexpr int kMainForce = 168;
// The holders of a stock's shares: the directors and supervisors together,
// then the directors, the supervisors and the managers each, and the others.
constexpr int kBoardHolding = 191;
constexpr int kDirectorsHolding = 192;
constexpr int kSupervisorsHolding = 193;
constexpr int kManagersHolding = 194;
constexpr int kOthersHolding = 195;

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
// The data centre's word for a holder new to the list in place of its change;
// the same text names a broker group, so it is never shown as a change.
constexpr int kNewHolder = 1806;
constexpr int kNewHolderMark = 1908;      // what a new holder's change cells show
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
constexpr int kCodeSent = 1010;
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
constexpr int kVersionPrefix = 12;        // "版本 " before the version number
constexpr int kEnterAccount = 1001;       // "請輸入帳號與密碼"
constexpr int kBrowseTitle = 1102;        // the browse window's title
constexpr int kLoginTitle = 10001;
constexpr int kMandatoryUpdate = 1030;    // the question when the new version must be taken
constexpr int kUpdateQuestion = 9100;     // the question when it may be
constexpr int kDownloadFailed = 9101;
constexpr int kVersionCheckFailed = 9103; // with the error code
constexpr int kUpdateSaved = 9104;        // with where the update was saved

// The watch-list and search dialogs.
constexpr int kNoStockChosen = 82;        // OK before a known stock was given
constexpr int kAddStockTitle = 90;        // with "code(name)"
constexpr int kTooManyGroups = 91;        // with the most groups a member keeps
constexpr int kGroupNameEmpty = 251;
constexpr int kGroupsSaved = 252;
constexpr int kRenameGroupTitle = 253;
constexpr int kGroupNameBadCharacter = 257;
constexpr int kStockLink = 10081;         // a note's link to its stock
constexpr int kMoreLink = 10082;          // the link that loads more notes

// The market pages' indices and futures: their names and feed topics.
constexpr int kMainIndexName = 3002;
constexpr int kMainIndexTopic = 3003;
constexpr int kSecondIndexName = 3005;
constexpr int kSecondIndexTopic = 3006;
constexpr int kDayFuturesName = 3008;
constexpr int kFuturesTopic = 3009;
constexpr int kFuturesKBarTopic = 3012;
constexpr int kNightFuturesName = 3014;
constexpr int kNightFuturesTopic = 3015;
constexpr int kNightFuturesKBarTopic = 3016;
// The same three as the realtime views title them: "加權指數", "櫃買指數", "台指期".
constexpr int kMainIndexTitle = 3001;
constexpr int kSecondIndexTitle = 3004;
constexpr int kDayFuturesTitle = 3007;
// The feed topics of the two indices' contributions and of a stock's five prices.
constexpr int kMainContributionTopic = 3021;
constexpr int kSecondContributionTopic = 3022;
constexpr int kFivePriceTopic = 3102;     // formatted with the code
constexpr int kStockQuoteTopic = 4101;    // followed by the code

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
constexpr int kSeriesNameFirst = 11067;   // the minute chart's overlay lines' names, one per line
constexpr int kBatteryWatchLine = 11070;  // the battery page's battery and watch figures in their colours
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
// The stock list's signal colours: volume from high to low (four ids), the
// fork's rise, fall and flat, the wind's weak and falling, the chips' fills
// from +20 % down to below -20 % (seven ids), the holdings' fills from 80 %
// down (four ids).
constexpr int kVolumeColourFirst = 11011;
constexpr int kForkRiseColour = 11015;
constexpr int kForkFallColour = 11016;
constexpr int kForkFlatColour = 11017;
constexpr int kWindWeakColour = 11018;
constexpr int kWindFallingColour = 11019;
constexpr int kChipFillFirst = 11031;
constexpr int kHoldingFillFirst = 11041;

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
constexpr int kUnitHundredMillionTitle = 317; // "單位：億"
constexpr int kReportPalette = 320;       // the report charts' colours, comma-separated
// The report pages' left and right titles; each page's come six ids after the last's.
constexpr int kReportLeftTitleFirst = 321;
constexpr int kReportRightTitleFirst = 324;
// Their legends: the entries' names and their colours' indexes in the palette.
constexpr int kReportLeftLegend = 322;
constexpr int kReportLeftLegendColours = 323;
constexpr int kReportRightLegend = 325;
constexpr int kReportRightLegendColours = 326;
// The report pages' summary titles.
constexpr int kMonthRevenueTitle = 301;   // "月營收"
constexpr int kMonthOnMonthTitle = 302;   // "月增率"
constexpr int kYearOnYearTitle = 303;     // "年增率"
constexpr int kQuarterEpsTitle = 306;     // "單季EPS"
constexpr int kEpsYearOnYearTitle = 307;  // "EPS年增率"
constexpr int kAverageCashDividendTitle = 311;
constexpr int kAverageYieldTitle = 312;
constexpr int kLatestYieldTitle = 313;
constexpr int kFillRateTitle = 314;       // "填息率"
constexpr int kAverageFillDaysTitle = 315;
// A dividend's day count when it has none: "無配息", "尚未除息", "未填息", "無資料".
constexpr int kNoDividend = 8179;
constexpr int kNotYetExDividend = 8180;
constexpr int kNotFilled = 8181;
constexpr int kNoFillData = 8182;
constexpr int kTurnedProfit = 2301;       // "轉盈"
constexpr int kTurnedLoss = 2302;         // "轉虧"
constexpr int kStillLoss = 2303;          // "續虧"
constexpr int kMarginBalanceFirst = 601;  // margin purchases, short sales and lending balances
constexpr int kBalanceChange = 652;       // " 增減 "
constexpr int kMainForceForeignLine = 291; // the close and the two foreign figures
constexpr int kMainForceCreditLine = 292; // the close and the margin figure
constexpr int kMainForceSelfLine = 293;   // the close and the dealers' own figure
constexpr int kNewHighLowFirst = 800;     // the new-high and new-low lists' captions
// The 20-day lows' caption: 806, where the run of captions would put it, is
// the data service's placeholder "--" (a protocol word).
constexpr int kTwentyDayLows = 810;
// The rise/fall lists' groups: each caption's next id is the group's key.
constexpr int kLimitUpGroup = 871;
constexpr int kLimitUpKey = 872;
constexpr int kLimitDownGroup = 873;
constexpr int kLimitDownKey = 874;
constexpr int kRise8Group = 875;
constexpr int kRise6Group = 877;
constexpr int kRise4Group = 879;
constexpr int kRise2Group = 881;
constexpr int kRise1Group = 883;
constexpr int kRise0Group = 885;
constexpr int kFall8Group = 887;
constexpr int kFall6Group = 889;
constexpr int kFall4Group = 891;
constexpr int kFall2Group = 893;
constexpr int kFall1Group = 895;
constexpr int kFall0Group = 897;
// The ranking buttons: "貢獻", "拖累", "流入", "流出".
constexpr int kRaisedCaption = 2116;
constexpr int kDraggedCaption = 2117;
constexpr int kFlowInCaption = 2118;
constexpr int kFlowOutCaption = 2119;
constexpr int kRankingTextFirst = 2121;   // "點數 ", "資金 ", ...: one per ranking
constexpr int kHoldingsMajorPercent = 1701; // the shareholder list's lines, 1701 to 1706
constexpr int kHoldingsMajorNetPercent = 1702;
constexpr int kHoldingsMajorCount = 1703;
constexpr int kHoldingsInsiders = 1704;
constexpr int kHoldingsMinorPercent = 1705;
constexpr int kHoldingsMinorCount = 1706;
// The shareholder list's summaries: the month's largest increase, no
// increase, largest decrease, no decrease and new holders, one id each from
// the first; and the separator of the new holders' names.
constexpr int kHolderChangesFirst = 1901;
constexpr int kInsiderChangesFirst = 1911;
constexpr int kHolderNameSeparator = 1807;
constexpr int kInsiderNameSeparator = 1907;
constexpr int kMajorPercentEntry = 1751;  // the shareholder charts' read-outs
constexpr int kMinorPercentEntry = 1752;
constexpr int kMajorSharesEntry = 1755;
constexpr int kMajorChangeEntry = 1756;
constexpr int kMinorSharesEntry = 1757;
constexpr int kMinorChangeEntry = 1758;
constexpr int kSharesPerHolder = 1759;
constexpr int kHoldersEntry = 1760;
constexpr int kFavouriteAdded = 5010;
constexpr int kFavouriteRemoved = 5011;
// A company's profile: "董事長", "總經理", "實收資本額", "成立日期",
// "上市日期", "電話", "產業類別", "主要業務".
constexpr int kChairmanTitle = 181;
constexpr int kPresidentTitle = 182;
constexpr int kCapitalTitle = 183;
constexpr int kFoundedTitle = 184;
constexpr int kListedTitle = 185;
constexpr int kPhoneTitle = 186;
constexpr int kIndustryTitle = 187;
constexpr int kBusinessTitle = 188;
constexpr int kChangeBandCounts = 8507;   // the counts of stocks up and down 2% and 4%
constexpr int kBoardHelpFirst = 8508;     // the market board's help, one id a category
// The calendar's events the data service serves: "除息", "除權", "股東會".
constexpr int kExDividendDay = 171;
constexpr int kExRightsDay = 172;
constexpr int kShareholdersMeeting = 173;
constexpr int kBondInfoTitle = 8220;
constexpr int kInfoEntry = 8221;          // "%s：%s<br>"
// The marks of a bond's dates: "核准", "收件", "掛牌", "轉換期", "到期".
constexpr int kBondApprovedMark = 8213;
constexpr int kBondReceivedMark = 8214;
constexpr int kBondListedMark = 8215;
constexpr int kBondConversionMark = 8216;
constexpr int kBondMaturityMark = 8217;
// The labels of a bond's particulars, 8222 (its name) to 8237 (its call
// terms); the six dates run from 8230 to 8235.
constexpr int kBondName = 8222;
constexpr int kBondOutstanding = 8226;
constexpr int kBondApprovalDate = 8230;
constexpr int kBondReceiptDate = 8231;
constexpr int kBondListingDate = 8232;
constexpr int kBondConversionFrom = 8233;
constexpr int kBondConversionTo = 8234;
constexpr int kBondMaturityDate = 8235;
constexpr int kBondPutPrice = 8236;
constexpr int kBondCallTerms = 8237;
constexpr int kDisposalFlag = 8301;       // "注意"
constexpr int kMinutesSpan = 8302;        // "每%d分鐘"
constexpr int kCallMarker = 8601;         // "購"
constexpr int kPutMarker = 8602;          // "售"
constexpr int kOutOfMoney = 8603;
constexpr int kInTheMoney = 8604;
constexpr int kBidCaption = 8609;         // "買"
constexpr int kAskCaption = 8610;         // "賣"
// The warrant list's colours of calls, puts, out of and in the money.
constexpr int kCallColour = 8605;
constexpr int kPutColour = 8606;
constexpr int kOutColour = 8607;
constexpr int kInColour = 8608;
// The warrant chart's particulars, by their labels.
constexpr int kWarrantCode = 8622;
constexpr int kWarrantType = 8623;
constexpr int kWarrantStrikePrice = 8629;
constexpr int kWarrantExerciseRatio = 8632;
constexpr int kWarrantListingDate = 8633;
constexpr int kWarrantLastTradingDate = 8634;
constexpr int kWarrantMaturityDate = 8635;
constexpr int kWarrantIssueSize = 8636;
constexpr int kWarrantOutstandingRatio = 8637;
constexpr int kWarrantImpliedVolatility = 8638;
constexpr int kWarrantDelta = 8639;
constexpr int kWarrantTheta = 8640;
constexpr int kWarrantDaysLeft = 8641;
constexpr int kWarrantIssuer = 8642;
constexpr int kWarrantGearing = 8643;
// The price-volume chart: a minute's line, a level's line, a band's range
// and volume, and the colours of the first, second and other bands.
constexpr int kPriceMinuteLine = 10050;
constexpr int kPriceLevelLine = 10051;
constexpr int kBandRange = 10052;
constexpr int kBandVolume = 10053;
constexpr int kFirstBandColour = 10055;
constexpr int kSecondBandColour = 10056;
constexpr int kOtherBandColour = 10057;

// The local feed destinations the data service's replies are put on.
constexpr int kKLineFeed = 3201;
constexpr int kSellBuyMinutesFeed = 3211;
constexpr int kMatchDetailsFeed = 4103;
constexpr int kAverageVolumeFeed = 4104;
constexpr int kSellBuyFeed = 4111;
constexpr int kDayCandleFeed = 3202;
constexpr int kWeekCandleFeed = 3203;
constexpr int kMonthCandleFeed = 3204;

} // namespace StringId
