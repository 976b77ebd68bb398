#pragma once
// A flow page against the local stand-in services: a signed-in data service
// with a token, a page frame on stock 2330 and the page on it. Time is
// stepped by hand.
#include "support/dataservicefixture.h"

#include "source/shell/viewpageframeui.h"

#include <string>
#include <vector>

template <class Page>
class FlowServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.02f;
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SelectStock("2330");
        page = new Page(frame);
        ASSERT_TRUE(page->Open(false));
    }

    // The recorded data requests, in order, as their paths.
    std::vector<StandinServer::Record> DataRequests()
    {
        std::vector<StandinServer::Record> out;
        for (const StandinServer::Record& r : services->Requests())
            if (r.path.find("/api/data/BU1-") != std::string::npos)
                out.push_back(r);
        return out;
    }

    ViewPageframeUI* frame = nullptr;
    Page* page = nullptr;
};
