// Watch-list groups: the two process-wide lists, the records' JSON forms and
// the read ("ZRT_O_25") and save ("ZRT_O_27") operations.
#include "source/market/gamecenter.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/appconfig.h"
#include "source/net/httprequest.h"

#include <algorithm>

namespace {

const char kReadGroups[] = "ZRT_O_25";
const char kSaveGroups[] = "ZRT_O_27";

int ReadInt(const std::string& text)
{
    int value = 0;
    ParseValue<int>(text, &value);
    return value;
}

} // namespace

GCArray<GameCenter::StockGroup>& GameCenter::StockGroups()
{
    // The list is built on the first call, which C++ makes thread-safe, and every caller then
    // shares the same object.
    static GCArray<StockGroup> groups;
    return groups;
}

GCArray<GameCenter::StockGroup>& GameCenter::DefaultStockGroups()
{
    static GCArray<StockGroup> groups;
    return groups;
}

// ---- records ----

void GameCenter::Stock::FromJson(MarkupNode& row)
{
    // A field absent from the row keeps the value it had; the same holds for the other fields read
    // this way.
    if (MarkupNode* node = row.FindChild("stock_no"))
        stock_no = node->Value();
    if (MarkupNode* node = row.FindChild("sort"))
        sort = ReadInt(node->Value());
}

void GameCenter::Stock::ToJson(MarkupNode& node) const
{
    node.AddChild("stock_no", stock_no);
    node.AddChild("sort", std::to_string(sort));
}

void GameCenter::StockGroup::FromJson(MarkupNode& row)
{
    if (MarkupNode* node = row.FindChild("id"))
        id = node->Value();
    if (MarkupNode* node = row.FindChild("name"))
        name = node->Value();
    if (MarkupNode* node = row.FindChild("sort"))
        sort = ReadInt(node->Value());
    GCArray<Stock>::Allocator allocator;
    stockList.LoadFromJson(row, "stockList", false, allocator);
    // SlotsLocked hands out the slots themselves, so the lock must cover the whole sort.
    CS_Lock::Guard guard(stockList.Lock());
    auto& stocks = stockList.SlotsLocked();
    // The saved sort numbers decide the order, not the reply's. The stable sort keeps equal
    // numbers in reply order: 2, 0, 0 becomes the two zeros as they came, then the 2. The
    // comparison reads through both pointers, so no slot may be null.
    std::stable_sort(stocks.begin(), stocks.end(),
                     [](const RefPtr<Stock>& a, const RefPtr<Stock>& b) { return a->sort < b->sort; });
}

void GameCenter::StockGroup::ToJson(MarkupNode& node) const
{
    node.AddChild("id", id);
    node.AddChild("name", name);
    node.AddChild("sort", std::to_string(sort));
    if (stockList.Count() == 0) {
        // Written as "stockList":[] rather than left out.
        MarkupNode empty("stockList");
        empty.SetComment("array");
        node.AddChild(std::move(empty));
        return;
    }
    stockList.ToJson(node, "stockList");
}

// Sets each stock's sort to its position, 0 for the first. Call it after reordering and before
// ToJson, because FromJson sorts by these numbers and would otherwise bring back the old order.
void GameCenter::StockGroup::Renumber()
{
    for (int32_t i = 0; i < stockList.Count(); ++i) {
        RefPtr<Stock> stock = stockList.Get(uint32_t(i));
        if (stock)
            stock->sort = i;
    }
}

std::vector<std::string> GameCenter::StockGroup::GetSymbols() const
{
    std::vector<std::string> symbols;
    // Runs until Get returns null and does not rely on an earlier Count, so a list that shrinks
    // meanwhile just ends the loop sooner.
    for (uint32_t i = 0;; ++i) {
        RefPtr<Stock> stock = stockList.Get(i);
        if (!stock)
            break;
        symbols.push_back(stock->stock_no);
    }
    return symbols;
}

// ---- operations ----

bool GameCenter::RequestStockGroups(bool defaults)
{
    HTTPRequest* request = NewManagementRequest();
    AddMemberToken(request, true);
    // The memberId parameter does double duty: it is sent with the request, and OnStockGroups
    // looks for it to decide which of the two lists the reply fills.
    if (defaults)
        AddParam(request, "memberId", kDefaultGroupsMemberId, true);
    AddParam(request, "isGzip", "", true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback(&GameCenter::OnStockGroups);
    return SendManagement(request, kReadGroups, true);
}

void GameCenter::OnStockGroups(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    // A reply that fails its check leaves both lists as they were. The result message is still
    // posted below, after any filling, so its receiver can read the new list at once.
    if (instance && instance->CheckManagementReply(request, reply, code)) {
        std::string memberId;
        bool defaults = FindParamValue(request, "memberId", memberId) && !memberId.empty();
        GCArray<StockGroup>& target = defaults ? DefaultStockGroups() : StockGroups();
        GCArray<StockGroup>::Allocator allocator;
        target.LoadFromJson(reply, "groupList", false, allocator);
    } else if (!instance) {
        Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    }
    Post(request, kMsgStockGroups, code, 0);
}

bool GameCenter::SaveStockGroups(const GCArray<StockGroup>& groups, bool showBusy)
{
    // An empty list is never sent; the caller gets false and no message follows.
    if (groups.Count() == 0)
        return false;
    MarkupNode root;
    groups.ToJson(root, "");
    std::string text;
    JsonDocument(&root).Write(text);
    // Only the array itself is sent, without the object written around it: {"":[{"id":"1"}]} is
    // cut to [{"id":"1"}]. Searching for the last bracket from the end keeps the inner stockList
    // arrays whole.
    size_t first = text.find('[');
    size_t last = text.rfind(']');
    if (first != std::string::npos && last != std::string::npos && last > first)
        text = text.substr(first, last - first + 1);
    HTTPRequest* request = NewManagementRequest();
    AddMemberToken(request, true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    // The text also stays in the request's parameters. OnSaveStockGroups reads it from there, so
    // what it applies is exactly what was sent, even if the caller's list has changed since.
    AddParam(request, "jsonData", text, true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback(&GameCenter::OnSaveStockGroups);
    return SendManagement(request, kSaveGroups, showBusy);
}

bool GameCenter::ApplySavedGroups(const std::string& jsonData)
{
    // Parsing goes into a separate node, so the shared list is not touched until the whole text
    // has been read.
    MarkupNode sent;
    // A text that does not read back leaves the list as it was.
    if (!JsonDocument(&sent).Parse(jsonData))
        return false;
    GCArray<StockGroup>::Allocator allocator;
    StockGroups().LoadFromJson(sent, "", false, allocator);
    return true;
}

void GameCenter::OnSaveStockGroups(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    // The process-wide list changes only once the reply has passed its check; after a failed save
    // it still holds the earlier groups.
    if (instance && instance->CheckManagementReply(request, reply, code)) {
        std::string json;
        if (FindParamValue(request, "jsonData", json))
            ApplySavedGroups(json);
    } else if (!instance) {
        Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    }
    Post(request, kMsgSaveStockGroups, code, 0);
}
