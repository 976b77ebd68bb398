/*
 * Turns minute-bar messages into BrisvaneKBars objects and announces each one as an event.
 * Subscribe writes the interval into the subscription id, and OnMessage reads it back from there,
 * so both id formats must keep the interval right after the first dot.
 */
#include "source/net/brisvanestockminutekbarstomp.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"
#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/instanceslot.h"
#include "source/net/brisvanekbars.h"
#include "source/net/feedbroadcast.h"

namespace {

InstanceSlot<BrisvaneStockMinuteKBarStomp> instance;

}  // namespace

BrisvaneStockMinuteKBarStomp::BrisvaneStockMinuteKBarStomp()
{
    SetErrorCallback(&BrisvaneStockMinuteKBarStomp::OnSocketError);
    instance.Set(this);
}

BrisvaneStockMinuteKBarStomp::~BrisvaneStockMinuteKBarStomp()
{
    // Stopped while the object is still whole: after this destructor GetUrl and OnMessage no
    // longer reach this class.
    StopConnecting();
    instance.Clear(this);
}

BrisvaneStockMinuteKBarStomp* BrisvaneStockMinuteKBarStomp::Instance() { return instance.Get(); }

std::string BrisvaneStockMinuteKBarStomp::GetUrl() { return AppConfig::GetRealtimeFeedUrl(); }

void BrisvaneStockMinuteKBarStomp::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    ReportSocketError("BrisvaneStockMinuteKBarStomp", error, kEventMinuteBarsError);
}

bool BrisvaneStockMinuteKBarStomp::Subscribe(const std::string& interval, const std::string& symbol, std::string& id)
{
    if (symbol.empty())
        return false;
    std::string destination;
    // The two market indices have their own topic.
    if (symbol == "001" || symbol == "101") {
        destination = "/topic/securitiesIndex.mk" + interval + "." + symbol;
        id = "sub-se-in-mk." + interval + "." + symbol;
    } else {
        destination = "/topic/mk" + interval + "." + symbol;
        id = "sub-mk." + interval + "." + symbol;
    }
    // The id is already written here, so a caller gets it even when the answer is false; only an
    // empty symbol leaves it untouched.
    if (EnsureConnected(id, destination) != kReady)
        return false;
    return KezStompClient::Subscribe(id, destination);
}

void BrisvaneStockMinuteKBarStomp::OnMessage(const std::string& id, const std::string&, const std::string& body)
{
    StringSplitter<> pieces(id, '.');
    int interval = 0;
    // "sub-mk.5.1234" gives "sub-mk", "5" and "1234", so piece 1 is the interval. The index prefix
    // has no dot either and splits the same way. An id without a dot leaves the interval 0.
    if (pieces.Count() > 1)
        ParseValue<int>(pieces[1], &interval);
    auto* bars = FindOrAddSubscription<BrisvaneKBars>(id, 0);
    bars->SetKey(id);
    bars->ParseContent(body);
    FeedBroadcast::Send(kEventMinuteBars, bars->Key(), interval);
}
