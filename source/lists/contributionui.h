#pragma once
#include "source/frame/customui.h"
#include "source/frame/stringids.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Label;
class ScrollBar;

// A dialog of the two market indices' point contributions from the index
// feed: the chosen index's up list on the left panel, its down list on the
// right, each sortable by change percent or by points with a toggle button,
// and a press on a row opens the stock. Events are taken only while shown.
// Main thread only.
class ContributionUI : public CustomUI {
public:
    static constexpr int kTopics = 2;
    static constexpr int kTopicStrings[kTopics] = {StringId::kMainContributionTopic,
                                                   StringId::kSecondContributionTopic};

    struct Item {
        std::string symbol;
        std::string name;
        std::string pointText;
        std::string price;
        std::string changeText;
        float pointValue = 0;
        float percentValue = 0;
    };
    using Items = std::vector<Item>;

    ContributionUI();
    ~ContributionUI() override;

    const char* GetClassName() const override { return "ContributionUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "contributionui.xml"; }

    // Refreshes the lists of the topic subscribed under this id; other ids
    // do nothing. False when nothing was read.
    bool LoadTopic(const std::string& subscriptionId);
    // The up and down lists of a content text, in message order; false
    // (both empty) for a text that is not JSON or lacks either list.
    static bool ParseContent(const std::string& content, Items& up, Items& down);
    // The shown topic's lists by the sort indicators that are down.
    void SortLists();
    // The topic whose tab is down: 0, 1, or -1 when neither is.
    int GetShownTopic() const;

    void SelectTab(Control* button);
    void OnUpSortButton(Control* button);
    void OnDownSortButton(Control* button);
    void PaintPanel(Control* panel);
    void PressPanel(Control* panel, int button, int x, int y);

    Items& GetList(int topic, int side) { return lists_[topic == 1 ? 1 : 0][side == 1 ? 1 : 0]; }
    const std::string& GetSubscriptionId(int topic) const { return ids_[topic == 1 ? 1 : 0]; }
    Button* GetSortButton(int i) const { return i >= 0 && i < 4 ? sortButtons_[i] : nullptr; }
    Button* GetIndicator(int i, bool down) const
    {
        if (i < 0 || i >= 4)
            return nullptr;
        return down ? downIndicators_[i] : upIndicators_[i];
    }
    Button* GetTab(int i) const { return i == 0 || i == 1 ? tabs_[i] : nullptr; }
    ScrollBar* GetScrollBar(int i) const { return i == 0 || i == 1 ? bars_[i] : nullptr; }
    Control* GetPanel(int i) const { return i == 0 ? upPanel_ : i == 1 ? downPanel_ : nullptr; }

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void OnSort(Control* button, int first);
    void ClearIds();
    int RowHeight() const;

    Control* upPanel_ = nullptr;
    Control* downPanel_ = nullptr;
    Control* linePanel_ = nullptr;
    Button* tabs_[kTopics] = {};
    Button* sortButtons_[4] = {};
    Button* upIndicators_[4] = {};
    Button* downIndicators_[4] = {};
    Label* nameLabel_ = nullptr;
    Label* closeLabel_ = nullptr;
    Label* spreadLabel_ = nullptr;
    Label* pointLabel_ = nullptr;
    ScrollBar* bars_[2] = {};
    std::string ids_[kTopics];
    std::string topics_[kTopics];
    Items lists_[kTopics][2];
};
