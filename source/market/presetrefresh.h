#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/stringids.h"
#include "source/net/gcarray.h"

#include <ctime>
#include <string>
#include <vector>

class GameCenter;
class HTTPRequest;
class MarkupNode;

// Keeps the stock, future and broker tables current: a chain of thirteen
// data-centre requests (stock list, market and permissions, futures,
// disposal, split matching, full delivery, stopped trading, attention,
// day-trading bans, valuation, broker list, broker groups, convertible
// bonds), started by the data service's periodic refresh once a trading
// morning has passed 08:00, 08:35 or 08:55 since the last complete update,
// or whenever the stock table is empty.
//
// Step 1 goes out alone; once its stock list is applied the other twelve go
// out together, and their replies are applied in step order (one that comes
// early waits for those before it). Each reply is checked and read on the
// worker that ran it; what it changes in the tables is applied on the main
// thread (MainThreadQueue), where the screens read the tables. So no screen
// ever sees a record released under it mid-frame. The chain saves
// "stock.txt", "future.txt" and "broker.txt" into the per-user folder and
// records the stock and broker update times in the user profile. A step
// whose reply check fails ends the run; what earlier steps changed stays,
// and nothing more is saved.
//
// Messages to the window that sent the step: 160 (value -1) when the stock
// table is empty after step 1; 157 (value: the step's code) at the end of
// step 13.
class PresetRefresh {
public:
    enum { kMsgStocksEmpty = 160, kMsgBondsDone = 157 };
    static constexpr int kStepCount = 13;

    // One convertible bond of step 13 (twenty texts).
    class ConvertibleBond : public RefCountable {
    public:
        const std::string& Key() const { return bondCode; }
        // Fills the fields from an item of at least 22 values (text18 from
        // value 23 when there is one).
        void FromJson(MarkupNode& item);
        void ToJson(MarkupNode& node) const;
        // False for an item of fewer than 22 values.
        static bool IsComplete(const MarkupNode& item);
        // The field shown under a label of the bond particulars (string-table
        // ids 8222 to 8237, dates from 8230 to 8235); null for any other id.
        const std::string* FieldOfLabel(int label) const;
        static constexpr int kFirstLabel = StringId::kBondName;
        static constexpr int kLastLabel = StringId::kBondCallTerms;
        static constexpr int kFirstDateLabel = StringId::kBondApprovalDate;
        static constexpr int kLastDateLabel = StringId::kBondMaturityDate;

        std::string bondCode;          // value 0
        std::string text1;             // 3
        std::string underlyingStockNo; // 1
        std::string text3;             // 2
        std::string text4;             // 5
        std::string text5;             // 6
        std::string text6;             // 11
        std::string text7;             // 12
        std::string text8;             // 10
        std::string receiveDate;       // 15
        std::string text10;            // 16
        std::string endDate;           // 21
        std::string text12;            // 17
        std::string text13;            // 18
        std::string text14;            // 19
        std::string text15;            // 20
        std::string text16;            // 13
        std::string text17;            // 14
        std::string text18;            // 23, when present
        std::string text19;            // 8
    };

    PresetRefresh() = delete;

    // The decision and step 1: false without a data-centre token, true when
    // nothing is due (the done flag set), else whether step 1 went out. A
    // new run drops what an earlier one still awaits.
    static bool RefreshStockPresets(GameCenter& center);
    // One step alone (1 to 12), outside a run; its reply sends the next, one
    // at a time. False without a token or when the request is refused.
    static bool RequestStep(GameCenter& center, int step);
    // Step 13 alone (save: write "stock.txt" afterwards). False without a token.
    static bool RequestConvertibleBonds(GameCenter& center, bool save);
    // The bonds of a stock that have a receive date, in list order.
    static void GetConvertibleBondsOf(const std::string& stockNo, std::vector<RefPtr<ConvertibleBond>>& out);
    static GCArray<ConvertibleBond>& Bonds();

    // Set when nothing is due or once the valuation step saved the stock
    // table; cleared when a run starts.
    static bool IsDone();
    // Returns once the tables saved so far are on disk (they are written on
    // a thread of their own).
    static void WaitForSaves();
    // A step's reply body applied at once on the calling thread, as the
    // chain would apply it, without sending anything further (replays, tests
    // and fuzzing). False when the body is not JSON or the step is unknown.
    static bool ApplyReplyText(int step, const std::string& text, bool save);
    // The step of the path, 1 to 13; 0 for none.
    static int StepOfPath(const std::string& path);
    static const char* PathOfStep(int step);
    // Whether a run is due at now (Taiwan time) after the last complete
    // update (empty: never).
    static bool IsDue(const std::string& lastUpdate, const tm& now, bool stocksEmpty);
    // The folder the tables are saved into (the profile's data folder when
    // empty); tests point it elsewhere.
    static void SetDataFolder(const std::string& folder);
    // Forgets the done flag, the bonds and the folder (tests).
    static void Reset();

    // Steps 2 to 13 of the run `run`, sent together once its step 1 is
    // applied; false when one could not go out (the run then ends).
    static bool SendRunSteps(GameCenter& center, int run);

private:
    // run: the refresh run the step belongs to, 0 for a lone step.
    static bool SendStep(GameCenter& center, int step, bool save, int run);
    static void OnReply(HTTPRequest* request, int step, int run);
};
