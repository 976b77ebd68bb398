#pragma once
// The disposal-notice chart page on the program's layouts, with daily
// candles, punish rows and announcements filled by hand.
#include "analysekuifixture.h"

#include "source/charts/analysedisposalui.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/stocksignpreset.h"

#include <ctime>
#include <string>
#include <vector>

// The seven period colours: red rising with the row (i + 1) / 10, green
// 0.2, blue 0.4.
inline void AddSpanSigns()
{
    StockSignPreset::Table().Clear();
    for (int i = 0; i < 7; ++i) {
        auto* sign = new StockSignPreset;
        sign->SetId(AnalyseDisposalUI::kFirstSpanSign + i);
        sign->FillColor = Color(static_cast<float>(i + 1) / 10.0f, 0.2f, 0.4f, 1.0f);
        ASSERT_TRUE(StockSignPreset::Table().Add(sign));
    }
}

// A punish row of the list: symbol, tag (value 3), from, to, minutes, note.
inline GameCenter::PunishData* AddPunishRow(GameCenter& center, const std::string& symbol, const std::string& tag,
                                            const std::string& from, const std::string& to, int minutes,
                                            const std::string& note = "note")
{
    auto* p = new GameCenter::PunishData;
    p->key = from;
    p->text1 = symbol;
    p->text3 = tag;
    p->text4 = from;
    p->text5 = to;
    p->value8 = minutes;
    p->text9 = note;
    center.PunishList().Append(p);
    return p;
}

// "YYYYMMDD" as "YYYY-MM-DD".
inline std::string DashedKey(const std::string& key)
{
    return key.substr(0, 4) + "-" + key.substr(4, 2) + "-" + key.substr(6, 2);
}

class AnalyseDisposalTest : public AnalyseKTest {
protected:
    void SetUp() override
    {
        AnalyseKTest::SetUp();
        if (HasFatalFailure())
            return;
        AddSpanSigns();
    }
    void TearDown() override
    {
        manager.reset();
        StockSignPreset::Table().Clear();
        AnalyseKTest::TearDown();
    }

    // The page, opened and shown without a frame, on the code, with its
    // bars built.
    AnalyseDisposalUI* OpenPage(const std::string& code)
    {
        auto* page = new AnalyseDisposalUI(nullptr);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        page->SetStock(code);
        Run(0.2f);
        return page;
    }

    GameCenter::PunishData* AddPunish(const std::string& symbol, const std::string& tag, const std::string& from,
                                      const std::string& to, int minutes, const std::string& note = "note")
    {
        return AddPunishRow(*center, symbol, tag, from, to, minutes, note);
    }
    // An announcement starting at 09:00 of "YYYYMMDD".
    GameCenter::DisposalReport* AddReport(const std::string& symbol, const std::string& key, int type,
                                          std::vector<std::string> images = {}, const std::string& content = "c")
    {
        auto* r = new GameCenter::DisposalReport;
        r->key = symbol + key + std::to_string(type) + content;
        r->stockCode = symbol;
        r->type = type;
        r->content = content;
        r->startTime.tm_year = std::stoi(key.substr(0, 4)) - 1900;
        r->startTime.tm_mon = std::stoi(key.substr(4, 2)) - 1;
        r->startTime.tm_mday = std::stoi(key.substr(6, 2));
        r->startTime.tm_hour = 9;
        r->images = std::move(images);
        center->DisposalList().Append(r);
        return r;
    }
    // "YYYYMMDD" as "YYYY-MM-DD".
    static std::string Dashed(const std::string& key) { return DashedKey(key); }
    static std::string Slashed(const std::string& key)
    {
        return key.substr(0, 4) + "/" + key.substr(4, 2) + "/" + key.substr(6, 2);
    }
    static void Send(AnalyseKUI* screen, int id, int value = 0)
    {
        UIEvent event(id, value, 0, nullptr);
        bool handled = false;
        screen->OnEvent(event, &handled);
    }
};
