#pragma once
// The watch-list and search dialogs under test: the frames' stock table with
// a few more stocks (one of them outside the tradable markets), a data
// service whose saves are kept instead of sent, the member's groups, and
// helpers that read what a save would have sent.
#include "../shell/mainframefixture.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/messageboxui.h"
#include "source/frame/userprofile.h"
#include "source/market/gamecenter.h"
#include "source/net/httprequest.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Keeps every request instead of sending it.
class KeepingCenter : public GameCenter {
public:
    KeepingCenter() : GameCenter(static_cast<HTTPConnection*>(nullptr)) {}
    bool Send(HTTPRequest* request, bool) override
    {
        sent.push_back(RefPtr<HTTPRequest>::Adopt(request));
        return true;
    }
    std::vector<RefPtr<HTTPRequest>> sent;
};

// One group as a save sent it: name, sort, and its stocks as "code:sort".
struct SentGroup {
    std::string id;
    std::string name;
    std::string sort;
    std::vector<std::string> stocks;
    bool operator==(const SentGroup& o) const
    {
        return id == o.id && name == o.name && sort == o.sort && stocks == o.stocks;
    }
};

inline std::ostream& operator<<(std::ostream& out, const SentGroup& group)
{
    out << group.id << "/" << group.name << "/" << group.sort << "[";
    for (const std::string& stock : group.stocks)
        out << stock << " ";
    return out << "]";
}

class WatchListFixture : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // More stocks for the searches: "23" picks 2330, 2317 and 2303.
        AddStock(10, "2303", "聯華電", 1);
        AddStock(11, "1101", "台泥業", 2);
        AddStock(12, "2454", "聯發電", 1);
        GameCenter::StockGroups().Clear();
        GameCenter::SetMain(&center);
        profile = std::make_unique<UserProfile>(folder.Path());
        profile->Load(folder / "user_profile.xml");
    }
    void TearDown() override
    {
        manager.reset();
        GameCenter::SetMain(nullptr);
        GameCenter::StockGroups().Clear();
        profile.reset();
        MainFrameFixture::TearDown();
    }

    static void AddStock(int id, const std::string& code, const std::string& name, int market)
    {
        auto* stock = new StockPreset;
        stock->SetId(id);
        stock->StockNo = code;
        stock->Name = name;
        stock->IsListed = market;
        ASSERT_TRUE(StockPreset::Table().Add(stock));
    }

    // Appends a group of the member: id, name, sort and its codes in order.
    static void AddGroup(const std::string& id, const std::string& name, int sort,
                         const std::vector<std::string>& codes)
    {
        auto* group = new GameCenter::StockGroup;
        group->id = id;
        group->name = name;
        group->sort = sort;
        for (const std::string& code : codes) {
            auto* stock = new GameCenter::Stock;
            stock->stock_no = code;
            group->stockList.Append(stock);
        }
        group->Renumber();
        GameCenter::StockGroups().Append(group);
    }

    // The groups of the n-th save ("jsonData" read back).
    std::vector<SentGroup> Sent(size_t n = 0)
    {
        std::vector<SentGroup> groups;
        if (n >= center.sent.size())
            return groups;
        std::string json;
        EXPECT_TRUE(GameCenter::FindParamValue(center.sent[n].Get(), "jsonData", json));
        MarkupNode root;
        EXPECT_TRUE(JsonDocument(&root).Parse(json)) << json;
        for (MarkupNode& row : root.Children()) {
            SentGroup group;
            group.id = row.FindChild("id") ? row.FindChild("id")->Value() : "";
            group.name = row.FindChild("name") ? row.FindChild("name")->Value() : "";
            group.sort = row.FindChild("sort") ? row.FindChild("sort")->Value() : "";
            // An array reads back as siblings of its name.
            for (MarkupNode& stock : row.Children()) {
                MarkupNode* code = stock.Name() == "stockList" ? stock.FindChild("stock_no") : nullptr;
                MarkupNode* sort = code ? stock.FindChild("sort") : nullptr;
                if (code && sort)
                    group.stocks.push_back(code->Value() + ":" + sort->Value());
            }
            groups.push_back(std::move(group));
        }
        return groups;
    }

    // Completes the last save as the service would (result 0 also replaces
    // the member's groups with the ones sent).
    void Complete(UI* dialog, int result)
    {
        if (result == 0 && !center.sent.empty()) {
            std::string json;
            GameCenter::FindParamValue(center.sent.back().Get(), "jsonData", json);
            GameCenter::ApplySavedGroups(json);
        }
        UIEvent event(GameCenter::kMsgSaveStockGroups, result, 0, dialog);
        bool handled = false;
        dialog->OnEvent(event, &handled);
        EXPECT_TRUE(handled);
    }

    // The newest box of the screen: the last one queued, else the one on
    // screen, else null.
    static const MessageBoxRequest* LastBox(const UI* ui)
    {
        const auto& queue = ui->GetMessageBoxQueue();
        if (!queue.empty())
            return &queue.back();
        auto* box = dynamic_cast<MessageBoxUI*>(ui->GetMessageBoxUI());
        return box && box->IsVisible() ? &box->GetRequest() : nullptr;
    }

    KeepingCenter center;
    std::unique_ptr<UserProfile> profile;
};
