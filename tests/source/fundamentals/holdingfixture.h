/*
 * Swaps process-wide hooks for test objects before a page frame is built, so that a page's
 * requests end up as strings in a list. The fixture template takes the page type and its index in
 * the frame, and derived fixtures fill the lists of the data service and then step the page. The
 * hooks point at members of the fixture, so teardown clears them before those members go.
 */
#pragma once
// A holding page of the stock page frame on the program's layout, with a data
// service of no connection whose lists the tests fill, and the requests the
// page sends recorded instead of sent.
#include "../shell/mainframefixture.h"

#include "source/frame/pagefactory.h"
#include "source/fundamentals/fundamentalspages.h"
#include "source/fundamentals/holdingrequests.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"

#include <memory>
#include <string>
#include <vector>

class RecordingHoldingRequests : public HoldingRequests {
public:
    bool RequestCandlesB(const std::string& s) override { return Record("candles " + s); }
    bool RequestDistribution(const std::string& s) override { return Record("distribution " + s); }
    bool RequestSupervisorData(const std::string& s) override { return Record("supervisors " + s); }
    bool RequestSupervisorDetails(const std::string& s) override { return Record("details " + s); }
    bool RequestShareHoldersB(const std::string& s) override { return Record("holdersB " + s); }
    bool RequestShareHoldersA(const std::string& s) override { return Record("holdersA " + s); }
    bool RequestBasicData(const std::string& s) override { return Record("basic " + s); }
    bool RequestToken() override { return Record("token"); }

    // Returning true tells the caller that the request went out. RequestBasicData("2330") leaves
    // "basic 2330" in the list, while a token request leaves just "token".
    bool Record(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }
    // In call order and never cleared here, so requests made during SetUp come before those of the
    // test body.
    std::vector<std::string> calls;
};

template <class Page, int kIndex>
class HoldingPageFixture : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // A fatal assertion in the base leaves only the base's SetUp, so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        HoldingRequests::SetCurrent(&requests);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        RegisterFundamentalsPages();
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        frame->SelectStock(kListed);
        // Null when the page at kIndex is not of type Page.
        page = dynamic_cast<Page*>(frame->GetPage(kIndex));
        ASSERT_NE(page, nullptr);
        if (!page->IsLoaded()) {
            ASSERT_TRUE(page->Open(false));
        }
    }
    void TearDown() override
    {
        // Goes first, while the recorder and the data service are still in place.
        manager.reset();
        HoldingRequests::SetCurrent(nullptr);
        GameCenter::SetMain(nullptr);
        center.reset();
        MainFrameFixture::TearDown();
    }

    template <class T = Control>
    T* Widget(const char* name) const
    {
        return dynamic_cast<T*>(Named(page, name));
    }
    // A record appended to a list the way a reply fills it.
    template <class Record>
    static Record* Append(GCArray<Record>& list)
    {
        auto* record = new Record;
        list.Append(record);
        return record;
    }
    // Shows the page afresh and runs one frame.
    void ShowAndStep()
    {
        // Hiding first makes the next call a real change even when the page is already on show.
        page->SetVisible(false);
        page->SetVisible(true);
        page->Update(0.02f);
    }

    RecordingHoldingRequests requests;
    std::unique_ptr<GameCenter> center;
    ViewPageframeUI* frame = nullptr;
    Page* page = nullptr;
};
