#pragma once
#include "source/realtime/viewexpchartui.h"

#include <string>

// The compact chart cell of the index future: its one-minute line from
// 08:45 to 13:45 with the contract's name, price, change and volume. It
// subscribes the quote first (string name id + 2) and, once a quote has
// given the reference price, the one-minute K-bars (string name id + 5).
// Main thread only.
class ViewTxfChartUI : public ViewExpChartUI {
public:
    static constexpr int kSession = 18000;

    const char* GetClassName() const override { return "ViewTxfChartUI"; }
    std::unique_ptr<UI> CreateInstance() const override;

    void SetIndex(int nameId) override;
    const std::string& GetKBarTopic() const { return kbarTopic_; }
    const std::string& GetKBarFeedName() const { return kbarFeedName_; }

    // Labels, reference price and price range from the contract's quote.
    void RefreshQuote();

    std::vector<std::pair<int, float>> HourLines(float width) const override;
    void Build() override;
    void Update(float dt) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

protected:
    int TimeScale() const override { return kSession; }

private:
    std::string kbarFeedName_;
    std::string kbarTopic_;
};
