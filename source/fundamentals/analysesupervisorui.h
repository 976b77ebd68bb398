#pragma once
#include "Vexo/base/color.h"
#include "source/frame/customui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Control;
class HTMLDocument;
class HTMLViewer;
class Label;
class ListBox;
struct ShapeRect;
class ViewPageframeUI;

// The directors' and supervisors' holdings page of the stock page frame: a
// pie of how the company's shares are held (five categories, the first
// listed but not drawn) over a three-column table and the total, and beside
// them the company profile as titled entries of small HTML documents.
//
// Main thread only. The first record of the holdings and of the basic-data
// lists is read as a reference under its list's lock and kept only while
// building.
class AnalyseSupervisorUI : public CustomUI {
public:
    enum LoadStep { kIdle = 0, kWantHoldings = 1, kWantProfile = 2 };
    static constexpr int kSlices = 5;

    // One category of the holdings.
    struct HoldingSlice {
        std::string Name;
        int64_t Value = 0;
        float Percent = 0.0f;
        ::Color Color;
        // The outline of its pie slice in the unit square; empty when the
        // category is not drawn.
        std::vector<float> Points;
        // The angle of the slice's middle, degrees clockwise from 12 o'clock.
        float Middle = 0.0f;
    };

    // Where a drawn slice's name stands beside the pie, in screen pixels: a
    // line from the slice's rim (RimX, RimY) to the name's near edge, the
    // name in a box of the name template's size, right of the pie or left
    // of it with its text against the pie.
    struct SliceName {
        size_t Slice = 0;
        bool Right = true;
        int Left = 0, Top = 0, Width = 0, Height = 0;
        float RimX = 0.0f, RimY = 0.0f;
    };
    // The least angle of a drawn slice, so that a share of a few hundredths
    // of a percent still shows.
    static constexpr float kLeastDegrees = 6.0f;

    // One titled entry of the profile.
    struct ProfileEntry {
        ProfileEntry();
        ~ProfileEntry();
        ProfileEntry(ProfileEntry&&) noexcept;
        ProfileEntry& operator=(ProfileEntry&&) noexcept;

        int Top = 0;
        int Height = 0;
        int ContentHeight = 0;
        std::string Title;
        std::unique_ptr<HTMLDocument> Document;
    };

    explicit AnalyseSupervisorUI(ViewPageframeUI* host = nullptr);
    ~AnalyseSupervisorUI() override;

    const char* GetClassName() const override { return "AnalyseSupervisorUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysesupervisorui.xml"; }

    // The table, the total and the pie from the first holdings record.
    void BuildHoldings();
    // The profile entries from the first basic-data record, laid out.
    void BuildProfile();
    void ClearSlices();
    void ClearEntries();
    // What the page shows without holdings: no pie, no table, no total.
    void ShowNoHoldings();
    // What the page shows without a profile: the one entry saying so.
    void ShowNoProfile();

    // Paint and cell hooks.
    void PaintPie(Control* panel);
    // The drawn slices' names, each clear of the others and within the
    // holdings part.
    std::vector<SliceName> LayOutSliceNames();
    bool DrawDistribCell(Control* list, int item, const ShapeRect& rect);
    void PaintProfile(Control* panel);

    ViewPageframeUI* GetHost() const { return host_; }
    int GetLoadState() const { return loadState_; }
    const std::vector<HoldingSlice>& GetSlices() const { return slices_; }
    const std::vector<ProfileEntry>& GetEntries() const { return entries_; }

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    std::string Symbol() const;
    void AddEntry(const std::string& title, const std::string& content);
    void LayoutEntries();
    void ResetTotal(bool shown);
    void DropOtherStocksFigures();
    // The page of a newly chosen stock shows nothing of the stock before it.
    void ForgetOtherStock();

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* leftBase_ = nullptr;
    Control* rightBase_ = nullptr;
    Control* piePanel_ = nullptr;
    Control* colorPanel_ = nullptr;
    ListBox* distribList_ = nullptr;
    Label* sharesTitle_ = nullptr;
    Label* sharesLabel_ = nullptr;
    Control* dataListPanel_ = nullptr;
    Control* linePanel_ = nullptr;
    Label* titleLabel_ = nullptr;
    Control* contentLabel_ = nullptr;
    HTMLViewer* contentViewer_ = nullptr;
    Label* sliceName_ = nullptr;

    std::vector<HoldingSlice> slices_;
    std::vector<ProfileEntry> entries_;
    int loadState_ = kIdle;
    // The stock each part was last built for: another stock's figures stay
    // only until this stock's replies arrive.
    std::string holdingsSymbol_;
    std::string profileSymbol_;
};
