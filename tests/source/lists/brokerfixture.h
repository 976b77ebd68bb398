#pragma once
// The broker-branch pages under test: the list fixture's stock table and
// recording services, a broker table of the test's own (six categories, the
// last without a branch, a branch whose code has three bytes) and a user
// profile kept in the temporary folder.
#include "listfixture.h"

#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/messageboxui.h"
#include "source/frame/userprofile.h"
#include "source/lists/brokerpageframeui.h"
#include "source/lists/brokerstockui.h"
#include "source/market/brokerpreset.h"
#include "source/market/presetdb.h"

#include <memory>
#include <string>
#include <vector>

class BrokerFixture : public ListFixture {
protected:
    // Category k lists the branches whose Type(k + 1) is 1: 0 has seven,
    // 1 three, 2 one, 3 four, 4 two and 5 none.
    static constexpr const char* kBrokers =
        "id\ttype\tCodeNo\tName\tKeyword\tType1\tType2\tType3\tType4\tType5\tType6\n"
        "1\t3\t1020\t合庫\t1020-合庫\t1\t0\t0\t0\t0\t0\n"
        "2\t3\t1021\t合庫-台中\t1021-合庫-台中\t1\t1\t0\t0\t0\t0\n"
        "3\t3\t9A00\t永豐金\t9A00-永豐金\t1\t0\t0\t1\t0\t0\n"
        "4\t3\t9A91\t永豐金-信義\t9A91-永豐金-信義\t1\t0\t0\t1\t0\t0\n"
        "5\t3\t9100\t群益金鼎\t9100-群益金鼎\t1\t1\t0\t0\t0\t0\n"
        "6\t3\t9268\t凱基-台北\t9268-凱基-台北\t1\t0\t1\t1\t0\t0\n"
        "7\t3\t8440\t摩根大通\t8440-摩根大通\t1\t1\t0\t1\t0\t0\n"
        "8\t3\t1030\t土銀\t1030-土銀\t0\t0\t0\t0\t1\t0\n"
        "9\t3\tABC\t三碼\tABC-三碼\t0\t0\t0\t0\t1\t0\n";

    void SetUp() override
    {
        ListFixture::SetUp();
        PresetDB& table = BrokerPreset::Table();
        table.Clear();
        table.RegisterPrototype(new BrokerPreset);
        table.SetKeyColumn(2);
        table.LoadFromText(kBrokers, true);
        ASSERT_NE(BrokerPreset::Find("9A00"), nullptr);
        UserProfile::SetBrokerLookup([](const std::string& id) { return BrokerPreset::Find(id) != nullptr; });
        profile = std::make_unique<UserProfile>(folder.Path());
        profile->Load(ProfilePath());
    }
    void TearDown() override
    {
        manager.reset();
        profile.reset();
        UserProfile::SetBrokerLookup(nullptr);
        BrokerPreset::Table().Clear();
        ListFixture::TearDown();
    }

    std::string ProfilePath() const { return folder / UserProfile::kFileName; }

    // A restart: the profile as the next start reads it from its file
    // becomes the process-wide one.
    const UserProfile& Restart()
    {
        auto fresh = std::make_unique<UserProfile>(folder.Path());
        fresh->Load(ProfilePath());
        profile = std::move(fresh);
        return *profile;
    }

    // The broker page, opened and shown, with its list view shown.
    BrokerPageframeUI* OpenBrokerPage()
    {
        auto* page = new BrokerPageframeUI;
        EXPECT_TRUE(page->Open(true));
        page->SetVisible(true);
        if (auto* list = page->GetListView())
            list->SetVisible(true);
        return page;
    }
    static BrokerStockUI* ListOf(BrokerPageframeUI* page)
    {
        return page ? dynamic_cast<BrokerStockUI*>(page->GetListView()) : nullptr;
    }
    static BrokerStockUI::MyStockInfo& BrokerRow(BrokerStockUI* list, const std::string& code)
    {
        return static_cast<BrokerStockUI::MyStockInfo&>(*list->FindRow(code));
    }
    static std::vector<std::string> Codes(const CustomViewStockUI* list)
    {
        std::vector<std::string> codes;
        for (const auto& row : list->GetRows())
            codes.push_back(row->code);
        return codes;
    }

    // Texts of the message boxes a screen queued or shows.
    static std::vector<std::string> BoxTexts(const UI* ui)
    {
        std::vector<std::string> texts;
        auto* box = dynamic_cast<MessageBoxUI*>(ui->GetMessageBoxUI());
        if (box && box->IsVisible())
            texts.push_back(box->GetRequest().text);
        for (const MessageBoxRequest& request : ui->GetMessageBoxQueue())
            texts.push_back(request.text);
        return texts;
    }

    std::unique_ptr<UserProfile> profile;
};
