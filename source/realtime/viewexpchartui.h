#pragma once
#include "source/realtime/viewchartui.h"

#include <string>

// The compact chart cell of a market index: its intraday line over the
// 4.5-hour session, with the index's name, value and change. It subscribes
// the index feed's quote topic (string name id + 2) on its first frame and
// rebuilds on every quote of that topic. Main thread only.
class ViewExpChartUI : public ViewChartUI {
public:
    static constexpr int kSession = 16200;

    const char* GetClassName() const override { return "ViewExpChartUI"; }
    std::unique_ptr<UI> CreateInstance() const override;

    // The string id of the display name; the topic is string id + 2.
    virtual void SetIndex(int nameId);
    int GetNameId() const { return nameId_; }
    const std::string& GetQuoteTopic() const { return quoteTopic_; }
    double GetReference() const { return reference_; }

    // Merges a bar: one of the same time offset takes its close, searching
    // from the newest; otherwise it is appended.
    static void UpsertBar(std::vector<KLineBar>& bars, KLineBar bar);

    std::vector<std::pair<int, float>> HourLines(float width) const override;
    void Build() override;
    void ComputeRange() override {}
    void Update(float dt) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

protected:
    int TimeScale() const override { return kSession; }
    double ReferencePrice() const override { return reference_; }

    int nameId_ = 0;
    std::string quoteTopic_;
    double reference_ = 0.0;
};
