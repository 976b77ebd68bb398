#pragma once
#include "Vexo/base/color.h"
#include "source/charts/dailysplitkui.h"
#include "source/dialogs/notelistui.h"
#include "source/market/gamecenter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BitPanel;
class HTMLDocument;
class Label;
class ScrollBar;

// The daily candlestick chart of a stock beside its history of trading
// restrictions: a scrolling list on the right of the measures (punish rows)
// and disposal announcements with their pictures, newest first and filtered
// by four page buttons; an icon over or under each bar a notice falls on;
// a coloured span over the bars of each disposal period. Tapping a notice
// centres the chart on its bar, tapping a picture opens it in the web view,
// and the cursor on a notice's bar scrolls the list to it.
//
// The list is asked for in two steps on show (punish rows, then the
// disposal announcements) and rebuilt from the data service's two lists as
// they stand after each reply. Pictures are fetched into the image cache
// one at a time in list order; a picture whose download failed is skipped
// until the next rebuild.
//
// Layouts "analysekui.xml" and then "analysedisposalui.xml", loaded into one
// project. Main thread only.
class AnalyseDisposalUI : public DailySplitKUI {
public:
    using NoticePicture = NoteListUI::Picture;
    enum Kind { kKindFlagged = 1, kKindPeriod = 2, kKindAnnouncement = 3 };
    static constexpr int kPageButtons = 4;
    static constexpr int kKindIcons = 3;
    // The intervals a disposal period can have, in minutes; each has a
    // stock-sign row (kFirstSpanSign + its position) giving its colour.
    static constexpr int kSpanMinutes[7] = {5, 10, 20, 25, 45, 60, 90};
    static constexpr int kFirstSpanSign = 13;
    // The announcement type the list shows.
    static constexpr int kAnnouncementType = 2;

    struct NoticeItem {
        NoticeItem();
        ~NoticeItem();
        NoticeItem(const NoticeItem&) = delete;
        NoticeItem& operator=(const NoticeItem&) = delete;

        int kind = kKindPeriod;
        // Place in the list's content, set by the layout; height is 0 until
        // the item was first measured.
        int top = 0;
        int height = 0;
        int picturesTop = 0;
        // "YYYY/MM/DD"; endDate empty for announcements.
        std::string date;
        std::string endDate;
        // The service's HTML.
        std::string text;
        std::unique_ptr<HTMLDocument> document;
        bool shown = true;
        Color baseColor;
        Color accentColor;
        // Disposal periods only.
        Color spanColor{0.0f, 0.0f, 0.0f, 1.0f};
        std::string spanLabel;
        std::vector<std::unique_ptr<NoticePicture>> pictures;
    };

    struct NoticeMarker {
        int bar = 0;
        int icon = 0;  // kind - 1
        const NoticeItem* item = nullptr;
    };

    explicit AnalyseDisposalUI(ViewPageframeUI* frame);
    ~AnalyseDisposalUI() override;

    const char* GetClassName() const override { return "AnalyseDisposalUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysedisposalui.xml"; }

    // Items of the data service's records (see the class comment for the
    // kinds and colours).
    static std::unique_ptr<NoticeItem> ItemOfPunish(const GameCenter::PunishData& record);
    static std::unique_ptr<NoticeItem> ItemOfReport(const GameCenter::DisposalReport& report);
    // "YYYY/MM/DD" of a date text: its first 10 characters, '-' read as '/'.
    static std::string ListDate(const std::string& text);
    // The span of a disposal period over the bars: from the first bar after
    // its start to the last bar not after its end. False when no bar is in
    // the period.
    static bool FindNoticeSpan(const std::vector<KLineBar>& bars, const NoticeItem& item, SpanMarker& span);
    // The bar a notice falls on: the bar of its date, or the first bar after
    // it when the date is between two bars; -1 before the first bar, after
    // the last or without bars.
    static int FindNoticeBar(const std::vector<KLineBar>& bars, const std::string& date);
    // Rebuilds the items from the service's lists when asked (a failed
    // picture is then asked for again), then filters, parses and lays out
    // the list. New bars only move the items' markers and spans.
    void RefreshItems(bool rebuild);
    // Places the items and fetches the next picture; answers whether a
    // picture is downloading.
    bool LayoutItems();
    // The shown item at a point of the item panel, or null.
    NoticeItem* HitTestItem(int x, int y) const;
    void SelectPage(int page);

    // Accessors.
    const std::vector<std::unique_ptr<NoticeItem>>& GetItems() const { return items_; }
    const std::vector<NoticeMarker>& GetNoticeMarkers() const { return noticeMarkers_; }
    int GetPage() const { return page_; }
    float GetPunishTimer() const { return punishTimer_; }
    float GetNoticeTimer() const { return noticeTimer_; }
    int GetListPosition() const;
    // Whether both requests of this showing went out.
    bool BothAsked() const { return punishTimer_ < 0 && noticeTimer_ < 0; }
    // The names this page binds from its own layout, for the layout check.
    static const std::vector<std::string>& OwnBoundNames();

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

    // K-line slots.
    void Rebuild() override;
    void HitTestBar() override;
    void DrawMainChart(Control* target) override;

    // Widget callbacks.
    void OnPageButton(Control* sender);
    void OnItemPress(Control* sender, int button, int x, int y);
    void OnItemDrag(Control* sender, int x, int y);
    void OnItemRelease(Control* sender, int button, int x, int y);
    void PaintItems(Control* sender);

private:
    void ClearItems();
    // The span markers and notice markers of the items on the current bars.
    void MarkItems();
    // Parses an item's text with the item viewer at its width.
    void ParseItem(NoticeItem& item);
    // Measures an item's pictures at width w with the gap between them,
    // fetching the first unsettled one; answers whether one is downloading.
    bool LayoutPictures(NoticeItem& item, int w, int gap);
    int HtmlHeight(const NoticeItem& item) const;
    bool OpenPictureAt(const NoticeItem& item, int x, int y);
    void CentreOnNotice(const NoticeItem& item);

    Control* itemPanel_ = nullptr;
    ScrollBar* itemScrollBar_ = nullptr;
    Button* pageButtons_[kPageButtons] = {};
    HTMLViewer* itemHtml_ = nullptr;
    Label* timeLabel_ = nullptr;
    BitPanel* iconPanels_[kKindIcons] = {};
    BitPanel* spotPanel_ = nullptr;
    Control* noDataPanel_ = nullptr;
    Label* noDataLabel_ = nullptr;
    std::vector<std::unique_ptr<NoticeItem>> items_;
    const NoticeItem* pressedItem_ = nullptr;
    int page_ = 0;
    bool picturesChanged_ = false;
    // Seconds until each request; below 0 once sent in this showing.
    float punishTimer_ = 0;
    float noticeTimer_ = 0;
    // The viewer width the documents were laid out at (-1: not yet).
    int parsedWidth_ = -1;
    std::vector<NoticeMarker> noticeMarkers_;
};
