#pragma once
#include "Vexo/display/shaperect.h"
#include "source/frame/customui.h"
#include "source/lists/warrantlistui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Control;
class ListBox;

// The warrant list's filter dialog: three criteria (how far in or out of the
// money, the premium, the remaining days) of seven choices each on a list of
// 3 columns x 7 rows, choice 0 of each accepting every row. Exactly one
// choice per criterion is selected. OK commits the choices being edited
// (result 1), Cancel, Escape and the cancel control drop them (result 2).
// The list asks Matches of every row. Main thread only.
//
// The option of criterion f and choice c is at index c x 3 + f, which is
// also the list box's item index.
class WarrantFilterUI : public CustomUI {
public:
    static constexpr int kFamilies = 3;
    static constexpr int kChoices = 7;
    static constexpr int kOptions = kFamilies * kChoices;

    using Predicate = bool (*)(const WarrantListUI::WarrantRow& row, int choice);

    struct FilterOption {
        int32_t family = -1;
        int32_t choice = 0;
        uint8_t selected = 0;
        Predicate predicate = nullptr;
    };
    using Options = std::vector<FilterOption>;

    WarrantFilterUI();
    ~WarrantFilterUI() override;

    const char* GetClassName() const override { return "WarrantFilterUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "warrantfilterui.xml"; }

    // The bucket (1..6) of a value of each criterion; a value that is not a
    // number falls in the last bucket.
    static int InOutBucket(float value);
    static int PremiumBucket(float value);
    static int RestDaysBucket(int days);
    static bool MatchInOut(const WarrantListUI::WarrantRow& row, int choice);
    static bool MatchPremium(const WarrantListUI::WarrantRow& row, int choice);
    static bool MatchRestDays(const WarrantListUI::WarrantRow& row, int choice);

    // The row passes the committed choice of every criterion.
    bool Matches(const WarrantListUI::WarrantRow& row) const;
    // Every criterion at choice 0 in both sequences.
    void InitOptions();
    // What a release over item does: that choice becomes the only one of
    // its criterion in the choices being edited.
    void ChooseItem(int item);
    // Commits the edited choices, result 1, hidden.
    void Accept();

    const Options& GetCommitted() const { return committed_; }
    const Options& GetWorking() const { return working_; }
    ListBox* GetList() const { return listBox_; }

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    bool DrawChoice(int item, const ShapeRect& rect);

    Control* bgPanel_ = nullptr;
    Control* okButton_ = nullptr;
    ListBox* listBox_ = nullptr;
    // Both hold at least kOptions entries whatever the layout's list holds,
    // so every index the options use exists.
    Options committed_;
    Options working_;
};
