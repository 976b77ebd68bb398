/*
 * Turns the punish and disposal records of GameCenter into a list of notices beside the daily
 * chart and keeps the chart's markers in step with it. RefreshItems is the centre: it builds the
 * items, sorts them, marks their bars, parses their HTML and ends in LayoutItems, whose positions
 * painting, hit testing and scrolling then read. The items are owned by items_, while
 * noticeMarkers_ and pressedItem_ hold plain pointers into it, so ClearItems drops them together.
 * One HTMLViewer and a few hidden widgets serve the whole list: a document is attached for parsing
 * or painting and detached afterwards. The two request timers count down while above 0, rest at 0
 * and are below 0 once their turn has passed.
 */
#include "source/charts/analysedisposalui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/display/image.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/frame/webviewdialogimp.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stocksignpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/imagecache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

using NoticeItem = AnalyseDisposalUI::NoticeItem;

// Layout sums run in 64 bits and come back through here, so a very long list or a very tall
// picture stops at INT_MAX instead of wrapping to a negative position.
int Saturate(int64_t value)
{
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

// Reads 0xRRGGBB and ignores the top byte; alpha is fixed at 1. For 0xF8C91C red is 0xF8 = 248,
// giving 248 / 255, about 0.97.
Color Hex(uint32_t rgb) { return Color(static_cast<float>(rgb >> 16 & 0xff) / 255.0f,
                                       static_cast<float>(rgb >> 8 & 0xff) / 255.0f,
                                       static_cast<float>(rgb & 0xff) / 255.0f, 1.0f); }

// The kind must be 1 to 3, because kind - 1 indexes both tables without a check; the callers pass
// the Kind constants.
void Paint(NoticeItem& item, int kind)
{
    // Text box and bullet colours of the three kinds.
    static const uint32_t kBase[3] = {0x664F39, 0x4B1025, 0x4A627A};
    static const uint32_t kAccent[3] = {0xF8C91C, 0xFF777D, 0x69D8FF};
    item.kind = kind;
    item.baseColor = Hex(kBase[kind - 1]);
    item.accentColor = Hex(kAccent[kind - 1]);
}

// Red goes into the lowest byte and alpha into the highest. Opaque red at half alpha, (1, 0, 0,
// 0.5), packs to 0x7F0000FF, since 0.5 * 255 = 127.5 is cut to 127.
uint32_t PackRgba(const Color& c)
{
    auto byte = [](float v) {
        // Written as a negated test so that NaN also ends up as 0; converting NaN to an integer
        // would be undefined.
        if (!(v > 0))
            return 0u;
        return static_cast<uint32_t>(std::min(v, 1.0f) * 255.0f);
    };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// Restores a viewer's look after a parse: an item's HTML may set the body's
// colours, which must not carry over to the next item or the template.
struct LookKeeper {
    explicit LookKeeper(HTMLViewer& v) : viewer(v), color(v.Color), link(v.LinkColor), font(v.Font) {}
    // Runs when ParseItem returns, which is after LoadDocument has applied whatever look the
    // item's HTML asked for.
    ~LookKeeper()
    {
        viewer.Color = color;
        viewer.LinkColor = link;
        viewer.Font = font;
    }
    LookKeeper(const LookKeeper&) = delete;
    LookKeeper& operator=(const LookKeeper&) = delete;
    HTMLViewer& viewer;
    Color color;
    Color link;
    TextStyle font;
};

}  // namespace

// The document exists from construction on, so HtmlHeight, parsing and painting use it without a
// null check. Before the first parse it is simply an empty document.
AnalyseDisposalUI::NoticeItem::NoticeItem() : document(std::make_unique<HTMLDocument>()) {}

// Textures are given back here, so clearing or rebuilding the list also releases those of its
// pictures. A picture that has no image yet is passed over.
AnalyseDisposalUI::NoticeItem::~NoticeItem()
{
    for (const auto& picture : pictures)
        if (picture->image)
            picture->image->ReleaseTexture();
}

AnalyseDisposalUI::AnalyseDisposalUI(ViewPageframeUI* frame) : DailySplitKUI(frame) {}

AnalyseDisposalUI::~AnalyseDisposalUI() = default;

std::unique_ptr<UI> AnalyseDisposalUI::CreateInstance() const { return std::make_unique<AnalyseDisposalUI>(frame_); }

const std::vector<std::string>& AnalyseDisposalUI::OwnBoundNames()
{
    static const std::vector<std::string> names = {
        "FuncSelectButton", "FuncOpenButton", "FuncListBox", "ItemPanel",   "ScrollBar",  "PageButton0",
        "PageButton1",      "PageButton2",    "PageButton3", "ItemHTML",    "TimeLabel",  "IconPanel1",
        "IconPanel2",       "IconPanel3",     "SpotPanel",   "NoDataPanel", "NoDataLabel"};
    return names;
}

std::string AnalyseDisposalUI::ListDate(const std::string& text)
{
    // A text shorter than 10 characters is kept whole and an empty one stays empty. "2024-03-05
    // 09:30:00" becomes "2024/03/05"; with fixed-width fields, comparing two such strings compares
    // the dates.
    std::string date = text.substr(0, 10);
    std::replace(date.begin(), date.end(), '-', '/');
    return date;
}

std::unique_ptr<NoticeItem> AnalyseDisposalUI::ItemOfPunish(const GameCenter::PunishData& record)
{
    auto item = std::make_unique<NoticeItem>();
    const std::string flag = StringPreset::GetString(StringId::kDisposalFlag);
    // Searching for an empty string succeeds at position 0, so without the first test a missing
    // flag text would turn every row into the flagged kind.
    const bool flagged = !flag.empty() && record.text3.find(flag) != std::string::npos;
    Paint(*item, flagged ? kKindFlagged : kKindPeriod);
    if (!flagged) {
        // The position in the table picks the sign row: 25 minutes is at position 3, so its sign
        // is 13 + 3 = 16. A value outside the table leaves the label empty and the default span
        // colour in place.
        const int* minutes = std::find(std::begin(kSpanMinutes), std::end(kSpanMinutes), record.value8);
        if (minutes != std::end(kSpanMinutes)) {
            if (StockSignPreset* sign = StockSignPreset::Find(kFirstSpanSign + static_cast<int>(minutes - kSpanMinutes))) {
                item->spanColor = sign->FillColor;
                // Half alpha keeps the bars visible through the span; PackRgba later turns it into
                // 127.
                item->spanColor.a = 0.5f;
            }
            item->spanLabel = StringPreset::GetString(StringId::kMinutesSpan, record.value8);
        }
    }
    item->date = ListDate(record.text4);
    item->endDate = ListDate(record.text5);
    item->text = record.text9;
    return item;
}

std::unique_ptr<NoticeItem> AnalyseDisposalUI::ItemOfReport(const GameCenter::DisposalReport& report)
{
    auto item = std::make_unique<NoticeItem>();
    Paint(*item, kKindAnnouncement);
    const tm& t = report.startTime;
    char when[96];
    // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 2 print as 2024/03.
    // ListDate then keeps just the date part. The end date is left empty, as an announcement has
    // no period.
    std::snprintf(when, sizeof when, "%d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    item->date = ListDate(when);
    item->text = report.content;
    for (const std::string& address : report.images)
        if (!address.empty())
            item->pictures.push_back(std::make_unique<NoticePicture>(address));
    return item;
}

// With bars on 03/04, 03/05, 03/06 and 03/07, a period from 03/05 to 03/06 starts at index 2, the
// first bar later than its start, and ends at index 2, the bar before 03/07. The bars must be in
// ascending date order.
bool AnalyseDisposalUI::FindNoticeSpan(const std::vector<KLineBar>& bars, const NoticeItem& item, SpanMarker& span)
{
    if (bars.empty() || item.date.empty())
        return false;
    const int count = static_cast<int>(bars.size());
    int first = -1;
    // The comparison is strict, so the bar of the start date itself stays outside the span.
    for (int i = 0; i < count && first < 0; ++i)
        if (bars[static_cast<size_t>(i)].texts[4] > item.date)
            first = i;
    if (first < 0)
        return false;
    // This default stands when there is no end date or when the end is not before the newest bar:
    // the span then runs to the last bar.
    int last = count - 1;
    if (!item.endDate.empty()) {
        for (int i = first; i < count; ++i) {
            if (bars[static_cast<size_t>(i)].texts[4] > item.endDate) {
                last = i - 1;
                break;
            }
        }
    }
    // When no bar lies inside the period, the loop stops at once with last = first - 1. A period
    // from 03/05 to 03/05 with a next bar on 03/06 ends that way and gets no span.
    if (last < first || !SpanOverBars(bars, first, last, span))
        return false;
    span.label = item.spanLabel;
    span.color = PackRgba(item.spanColor);
    return true;
}

int AnalyseDisposalUI::FindNoticeBar(const std::vector<KLineBar>& bars, const std::string& date)
{
    const std::string* previous = nullptr;
    for (size_t i = 0; i < bars.size(); ++i) {
        const std::string& key = bars[i].texts[4];
        // For bars on 03/01 and 03/04, a notice of 03/02 takes index 1, since 03/01 < 03/02 <
        // 03/04. A notice of 02/28 has no earlier bar to lean on and matches nothing, so old
        // notices do not pile up on the first bar.
        if (key == date || (key > date && previous && !previous->empty() && *previous < date))
            return static_cast<int>(i);
        previous = &key;
    }
    return -1;
}

// ---- the screen ----

void AnalyseDisposalUI::OnCreate(CreateContext* context)
{
    DailySplitKUI::OnCreate(context);
    itemPanel_ = Bind("ItemPanel");
    if (itemPanel_) {
        itemPanel_->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseDisposalUI::OnItemPress);
        itemPanel_->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalyseDisposalUI::OnItemDrag);
        itemPanel_->handlers.onMouseUp = ControlHandlers::Bind(this, &AnalyseDisposalUI::OnItemRelease);
        itemPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseDisposalUI::PaintItems);
    }
    itemScrollBar_ = Bind<ScrollBar>("ScrollBar");
    // A button the layout does not have stays null, and the later loops over the buttons allow for
    // that.
    for (int i = 0; i < kPageButtons; ++i)
        if ((pageButtons_[i] = Bind<Button>("PageButton" + std::to_string(i))))
            pageButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &AnalyseDisposalUI::OnPageButton);
    // From here on the widgets are templates: PaintItems draws them again and again at the offsets
    // of the visible items, so their own positions define the look of one row.
    itemHtml_ = HiddenWidget<HTMLViewer>("ItemHTML");
    timeLabel_ = HiddenWidget<Label>("TimeLabel");
    for (int i = 0; i < kKindIcons; ++i)
        iconPanels_[i] = HiddenWidget<BitPanel>("IconPanel" + std::to_string(i + 1));
    spotPanel_ = HiddenWidget<BitPanel>("SpotPanel");
    noDataPanel_ = HiddenWidget("NoDataPanel");
    noDataLabel_ = HiddenWidget<Label>("NoDataLabel");
    WidenOver(itemPanel_);
    if (itemPanel_ && itemScrollBar_)
        RegisterWheelPanel(itemPanel_, itemScrollBar_);
}

void AnalyseDisposalUI::OnUnload()
{
    DailySplitKUI::OnUnload();
    ClearItems();
}

// Must run before items_ goes away in any other manner, since the viewer, the markers and the
// pressed item all refer to the items.
void AnalyseDisposalUI::ClearItems()
{
    // The viewer may still show an item's document.
    if (itemHtml_)
        itemHtml_->BuildLayout(nullptr, true);
    items_.clear();
    markers_.clear();
    noticeMarkers_.clear();
    pressedItem_ = nullptr;
    // A width of -1 matches no real viewer width, so the next RefreshItems parses the new
    // documents.
    parsedWidth_ = -1;
}

void AnalyseDisposalUI::OnVisibleChanged(bool visible)
{
    if (visible && IsLoaded()) {
        // Only the punish request is scheduled. The notice timer at 0 neither counts down nor
        // reads as sent, so BothAsked stays false until the punish reply starts it and it runs
        // out.
        punishTimer_ = kSoon;
        noticeTimer_ = 0;
        // The filter of the page kept from the last showing.
        SelectPage(page_);
    }
    DailySplitKUI::OnVisibleChanged(visible);
    // Shown again, the page has taken the frame's stock: a stock changed while
    // it was hidden leaves the old stock's notices, which go at once.
    if (visible && IsLoaded())
        RefreshItems(true);
}

void AnalyseDisposalUI::OnEvent(const UIEvent& event, bool* handled)
{
    // Events are dropped while the page is hidden; OnVisibleChanged makes up for this by asking
    // again and rebuilding.
    if (!handled || !IsVisible())
        return;
    switch (event.id) {
    case ImageCache::kMsgImageReady:
        // Only a flag is set, so several pictures arriving between two updates cost one layout
        // pass, done in Update.
        picturesChanged_ = true;
        break;
    case kEventDailyReset:
    case kEventStockSelected:
        // Both asked again: the no-data panel waits for both answers.
        punishTimer_ = kSoon;
        noticeTimer_ = 0;
        break;
    case GameCenter::kMsgPunishData:
        // Started whatever value the punish reply carries, so the second request goes out even
        // when the first list was not rebuilt.
        noticeTimer_ = kSoon;
        if (event.value == 0)
            RefreshItems(true);
        break;
    case GameCenter::kMsgDisposalNotices:
        if (event.value == 0)
            RefreshItems(true);
        *handled = true;
        // Marks the event as consumed, which keeps it from the base class below.
        break;
    default:
        break;
    }
    if (!*handled)
        DailySplitKUI::OnEvent(event, handled);
    // The stock taken, the list keeps only its rows until its own replies
    // come: the previous stock's notices are not this one's.
    if (event.id == kEventDailyReset || event.id == kEventStockSelected)
        RefreshItems(true);
}

void AnalyseDisposalUI::Update(float dt)
{
    DailySplitKUI::Update(dt);
    GameCenter* center = GameCenter::Get();
    // A timer at 0 or below is left alone, so a request goes out once per start. While time
    // remains, the loop is told when to wake for it.
    if (punishTimer_ > 0) {
        punishTimer_ -= dt;
        if (punishTimer_ > 0.0f)
            LoopWake::DueInSeconds(punishTimer_);
        if (punishTimer_ <= 0) {
            // Set even when there is no data service or stock code: the step then counts as done,
            // and the no-data panel does not wait for a request that cannot go out.
            punishTimer_ = -1;
            if (center && !code_.empty())
                center->RequestPunishData(code_, true);
        }
    }
    if (noticeTimer_ > 0) {
        noticeTimer_ -= dt;
        if (noticeTimer_ > 0.0f)
            LoopWake::DueInSeconds(noticeTimer_);
        if (noticeTimer_ <= 0) {
            noticeTimer_ = -1;
            if (center && !code_.empty())
                center->RequestDisposalNotices({code_});
        }
    }
    if (picturesChanged_) {
        // Cleared before the refresh, because the refresh may fetch the next picture, and a
        // picture reported meanwhile must be able to set the flag again.
        picturesChanged_ = false;
        RefreshItems(false);
    }
}

void AnalyseDisposalUI::Relayout()
{
    DailySplitKUI::Relayout();
    // Both heights are settled before the no-data block below and the list layout, which read the
    // panel's height.
    if (bgPanel_) {
        const int bottom = bgPanel_->Top + bgPanel_->Height;
        if (itemPanel_)
            itemPanel_->Height = std::max(0, bottom - itemPanel_->Top);
        if (itemScrollBar_)
            itemScrollBar_->Height = std::max(0, bottom - itemScrollBar_->Top);
    }
    if (itemPanel_ && noDataPanel_) {
        const int middle = itemPanel_->Top + itemPanel_->Height / 2;
        // Places three quarters of the no-data panel above the middle. With the middle at 300, a
        // height of 80 and a top of 50, the shift is 300 - 60 - 50 = 190 and the new top 240.
        // Running it again gives a shift of 0, so repeated layouts do not drift.
        const int dy = middle - noDataPanel_->Height * 3 / 4 - noDataPanel_->Top;
        noDataPanel_->Top += dy;
        if (noDataLabel_)
            noDataLabel_->Top += dy;
    }
    RefreshItems(false);
}

void AnalyseDisposalUI::Rebuild()
{
    // The base goes first because MarkItems reads bars_ and has to see the new bars.
    DailySplitKUI::Rebuild();
    // New bars move the notices' bars and spans; the items themselves change
    // only with the two lists (their replies rebuild them), so pictures on
    // their way or failed are not asked for again.
    MarkItems();
    RefreshItems(false);
}

int AnalyseDisposalUI::GetListPosition() const { return itemScrollBar_ ? itemScrollBar_->Position : 0; }

// Page 0 shows all kinds, and pages 1 to 3 show the kind of the same number. A page out of range
// changes nothing. Items are only hidden, not removed, so switching back needs no request.
void AnalyseDisposalUI::SelectPage(int page)
{
    if (page < 0 || page >= kPageButtons)
        return;
    for (int i = 0; i < kPageButtons; ++i)
        if (pageButtons_[i])
            pageButtons_[i]->Down = i == page;
    page_ = page;
    RefreshItems(false);
}

void AnalyseDisposalUI::OnPageButton(Control* sender)
{
    for (int i = 0; i < kPageButtons; ++i)
        if (sender && pageButtons_[i] == sender)
            SelectPage(i);
}

// The order of steps matters: sorting comes before marking, so markers follow list order, and
// parsing comes before layout, which needs the content heights. Without a data service a rebuild
// leaves the list empty.
void AnalyseDisposalUI::RefreshItems(bool rebuild)
{
    if (rebuild) {
        ClearItems();
        GameCenter* center = GameCenter::Get();
        if (center) {
            // A list still holding another stock's rows (a late reply) is
            // not this stock's history.
            GCArray<GameCenter::PunishData>& punish = center->PunishList();
            for (int32_t i = 0, n = punish.Count(); i < n; ++i) {
                const RefPtr<GameCenter::PunishData> record = punish.Get(static_cast<uint32_t>(i));
                // A row without a stock code is accepted; only one that names a different stock is
                // left out.
                if (!record || (!record->text1.empty() && record->text1 != code_))
                    continue;
                items_.push_back(ItemOfPunish(*record));
            }
            GCArray<GameCenter::DisposalReport>& reports = center->DisposalList();
            for (int32_t i = 0, n = reports.Count(); i < n; ++i) {
                const RefPtr<GameCenter::DisposalReport> report = reports.Get(static_cast<uint32_t>(i));
                if (!report || report->type != kAnnouncementType ||
                    (!report->stockCode.empty() && report->stockCode != code_))
                    continue;
                items_.push_back(ItemOfReport(*report));
            }
        }
        // Being stable, the sort keeps the service's order within one date, with punish rows ahead
        // of announcements because they were added first.
        std::stable_sort(items_.begin(), items_.end(),
                         [](const std::unique_ptr<NoticeItem>& a, const std::unique_ptr<NoticeItem>& b) {
                             return a->date > b->date;
                         });
        MarkItems();
    }
    // Documents are laid out again only when the viewer's width changed.
    const int width = itemHtml_ ? itemHtml_->Width : 0;
    // Hidden items are parsed along with the shown ones, so a page change at the same width goes
    // straight to layout.
    const bool parse = itemHtml_ && width != parsedWidth_;
    for (const auto& item : items_) {
        item->shown = page_ == 0 || page_ == item->kind;
        if (parse)
            ParseItem(*item);
    }
    if (parse) {
        // The viewer still points at the document parsed last; detaching it means no item's
        // document stays attached between uses.
        itemHtml_->BuildLayout(nullptr, true);
        parsedWidth_ = width;
    }
    LayoutItems();
}

// Builds both marker lists anew from bars_ and items_. The filter plays no part, so icons and
// spans of notices hidden by the current page remain on the chart.
void AnalyseDisposalUI::MarkItems()
{
    markers_.clear();
    noticeMarkers_.clear();
    for (const auto& item : items_) {
        SpanMarker span;
        if (item->kind == kKindPeriod && FindNoticeSpan(bars_, *item, span))
            markers_.push_back(std::move(span));
    }
    for (const auto& item : items_) {
        const int bar = FindNoticeBar(bars_, item->date);
        // The marker borrows the item, which is valid until ClearItems empties both lists. The
        // icon index is kind - 1, so an announcement uses icon 2.
        if (bar >= 0)
            noticeMarkers_.push_back({bar, item->kind - 1, item.get()});
    }
}

void AnalyseDisposalUI::ParseItem(NoticeItem& item)
{
    // Declared first so that its destructor restores the viewer after the load has finished.
    const LookKeeper look(*itemHtml_);
    // The item's document has to be attached before the text is set, as the text and the resulting
    // content height go into the document the viewer holds. RefreshItems detaches it after the
    // last item.
    itemHtml_->BuildLayout(item.document.get(), true);
    itemHtml_->Document.SetText(item.text, true);
    itemHtml_->LoadDocument(false, 0);
}

// The viewer's margin counts above and below the text: a content height of 120 with a margin of 8
// gives 136.
int AnalyseDisposalUI::HtmlHeight(const NoticeItem& item) const
{
    const int margin = itemHtml_ ? itemHtml_->ClientMargin : 0;
    return Saturate(static_cast<int64_t>(item.document->contentHeight) + 2 * static_cast<int64_t>(margin));
}

// Pictures are scaled to width w and stacked. With w 300 and gap 10, textures of 600x400 and
// 300x150 become 200 and 150 high at y 0 and 210, and the item ends at picturesTop + 370,
// including a gap after the last picture.
bool AnalyseDisposalUI::LayoutPictures(NoticeItem& item, int w, int gap)
{
    int64_t y = 0;
    bool downloading = false;
    for (const auto& picture : item.pictures) {
        // A failed picture is not asked for again until the next rebuild,
        // and does not hold up the pictures after it.
        if (!downloading && !picture->failed)
            downloading = picture->Fetch();
        // A picture without a usable texture keeps size 0, which makes painting and tapping pass
        // over it and takes no room. The width test below also keeps the division from dividing by
        // 0.
        picture->x = picture->y = picture->width = picture->height = 0;
        const int textureWidth = picture->image ? picture->image->GetWidth() : 0;
        if (textureWidth <= 0 || w <= 0)
            continue;
        picture->width = w;
        picture->height = Saturate(static_cast<int64_t>(w) * std::max(0, picture->image->GetHeight()) / textureWidth);
        picture->y = Saturate(y);
        y += static_cast<int64_t>(gap) + picture->height;
    }
    item.height = Saturate(y + item.picturesTop);
    return downloading;
}

// Stacks the shown items from top to bottom in 64 bits and then sets the scroll range. It is run
// again after each arrived picture, since a picture's height moves the items below it.
bool AnalyseDisposalUI::LayoutItems()
{
    const int width = itemHtml_ ? itemHtml_->Width : 0;
    const int gap = itemHtml_ ? itemHtml_->ClientMargin : 0;
    const int htmlTop = itemHtml_ && itemPanel_ ? itemHtml_->Top - itemPanel_->Top : 0;
    int64_t y = 0;
    bool downloading = false;
    for (const auto& item : items_) {
        // Set before the filter test, so a hidden item gets the top of the next shown one; a
        // marker of a hidden notice can still scroll to a sensible place.
        item->top = Saturate(y);
        // The viewer's offset inside the panel is added to the text height, so pictures begin
        // right under the text box.
        item->picturesTop = Saturate(static_cast<int64_t>(HtmlHeight(*item)) + htmlTop);
        if (!item->shown)
            continue;
        // One download at a time in list order: the items after it keep
        // their last measure until its picture arrives.
        if (!downloading)
            downloading = LayoutPictures(*item, width, gap);
        y += item->height;
    }
    if (!items_.empty() && timeLabel_ && itemPanel_)
        y += timeLabel_->Top - itemPanel_->Top;
    if (itemScrollBar_) {
        itemScrollBar_->Min = 0;
        // The range is the content that does not fit: 900 of content in a panel of 400 scrolls up
        // to 500, and a short list gives 0.
        itemScrollBar_->Max = Saturate(std::max<int64_t>(0, y - (itemPanel_ ? itemPanel_->Height : 0)));
    }
    return downloading;
}

AnalyseDisposalUI::NoticeItem* AnalyseDisposalUI::HitTestItem(int x, int y) const
{
    if (!itemPanel_ || x <= 0 || x >= itemPanel_->Width)
        return nullptr;
    const int64_t position = GetListPosition();
    for (const auto& item : items_) {
        if (!item->shown)
            continue;
        // Both edges are excluded. An item at top 300 with height 100 and a list position of 250
        // is hit for y from 51 to 149. An item not measured yet has height 0 and cannot be hit.
        if (item->top - position < y && y < static_cast<int64_t>(item->top) + item->height - position)
            return item.get();
    }
    return nullptr;
}

void AnalyseDisposalUI::OnItemPress(Control*, int, int x, int y)
{
    UI_ScrollCtrl* scroller = GetDragScroller();
    // Attached on each press because HitTestBar uses the same scroller, and the drag has to move
    // this list's bar.
    scroller->Attach(itemScrollBar_, false, true);
    scroller->Press(static_cast<float>(x), static_cast<float>(y));
    pressedItem_ = HitTestItem(x, y);
}

void AnalyseDisposalUI::OnItemDrag(Control*, int x, int y)
{
    GetDragScroller()->Drag(static_cast<float>(x), static_cast<float>(y));
}

void AnalyseDisposalUI::OnItemRelease(Control*, int, int x, int y)
{
    if (!ReleaseDrag(x, y))
        return;
    const NoticeItem* item = HitTestItem(x, y);
    // The press and the release must land on the same item. ClearItems resets pressedItem_, so a
    // list rebuilt in between does nothing here.
    if (!item || item != pressedItem_)
        return;
    // A tap on a picture does both: it opens the picture and still centres the chart on the
    // notice.
    OpenPictureAt(*item, x, y);
    CentreOnNotice(*item);
}

bool AnalyseDisposalUI::OpenPictureAt(const NoticeItem& item, int x, int y)
{
    if (!itemHtml_ || !itemPanel_)
        return false;
    // Pictures are placed relative to the viewer's left edge, so the panel coordinate is shifted
    // to it; the next line turns y into a distance from the item's top, with scrolling taken into
    // account.
    const int px = x + itemPanel_->Left - itemHtml_->Left;
    const int64_t py = static_cast<int64_t>(y) + GetListPosition() - item.top;
    for (const auto& picture : item.pictures) {
        if (!picture->image || picture->height <= 0)
            continue;
        const int64_t top = static_cast<int64_t>(item.picturesTop) + picture->y;
        if (!(picture->x < px && px < picture->x + picture->width && top < py && py < top + picture->height))
            continue;
        WebViewDialogImp& web = WebViewDialogImp::Instance();
        const int left = bgPanel_ ? bgPanel_->Left : 0;
        const int bgTop = bgPanel_ ? bgPanel_->Top : 0;
        const int height = bgPanel_ ? bgPanel_->Height : 0;
        // The window takes the background's full height and the picture's proportions: a height of
        // 600 and a picture laid out at 300x200 give a width of 900. The height test above rules
        // out dividing by 0.
        web.Move(left, bgTop, Saturate(static_cast<int64_t>(height) * picture->width / picture->height), height);
        web.OpenUrl(picture->address, true);
        web.SetTitle(StringPreset::GetString(StringId::kAppTitle));
        return true;
    }
    return false;
}

// Looks for two neighbouring bars with the date after the earlier one and not after the later one,
// and centres on the later. With bars on 03/01 and 03/04, a notice of 03/02 centres on 03/04; a
// date past the last bar leaves the chart where it is.
void AnalyseDisposalUI::CentreOnNotice(const NoticeItem& item)
{
    for (size_t j = 1; j < bars_.size(); ++j) {
        const std::string& previous = bars_[j - 1].texts[4];
        if (bars_[j].texts[4] >= item.date && !previous.empty() && previous < item.date) {
            CentreOnBar(static_cast<int>(j));
            return;
        }
    }
}

void AnalyseDisposalUI::HitTestBar()
{
    // The base runs first, since the cursor state read below has to belong to this hit test.
    DailySplitKUI::HitTestBar();
    if (!cursorShown_ || !itemPanel_)
        return;
    for (const NoticeMarker& marker : noticeMarkers_) {
        if (marker.bar != cursorBar_)
            continue;
        UI_ScrollCtrl* scroller = GetDragScroller();
        scroller->Attach(itemScrollBar_, false, true);
        scroller->ScrollTo(marker.item->top, 4.0f * static_cast<float>(itemPanel_->Height));
        // Markers follow list order, so when several notices share a bar the list goes to the
        // uppermost of them.
        return;
    }
}

void AnalyseDisposalUI::PaintItems(Control* panel)
{
    if (!panel)
        return;
    const int position = GetListPosition();
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    bool anyShown = false;
    if (iconPanels_[0]) {
        for (int k = 1; k < kKindIcons; ++k) {
            if (!iconPanels_[k])
                continue;
            // The icons share one place, so whichever kind an item has, its icon appears where the
            // first one is laid out.
            iconPanels_[k]->Left = iconPanels_[0]->Left;
            iconPanels_[k]->Top = iconPanels_[0]->Top;
        }
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        NoticeItem& item = *items_[i];
        if (!item.shown)
            continue;
        // Set before the visibility test below, so items that are merely scrolled out of sight do
        // not bring up the no-data panel.
        anyShown = true;
        const int64_t d64 = static_cast<int64_t>(item.top) - position;
        if (!(d64 < panel->Height && d64 + item.height > 0))
            continue;
        const int d = Saturate(d64);
        if (spotPanel_) {
            // The line down to the next item is drawn before the spot, which then covers its
            // start. The last item has no successor and gets no line.
            if (i + 1 < items_.size()) {
                Canvas& canvas = spotPanel_->GetCanvas();
                canvas.SetPenColor(white);
                const int cx = spotPanel_->Width / 2;
                const int cy = d + spotPanel_->Height / 2;
                canvas.MoveTo(cx, cy);
                canvas.LineTo(cx, Saturate(static_cast<int64_t>(cy) + item.height));
            }
            const Color tint = spotPanel_->Glyph.tint;
            spotPanel_->Glyph.tint = item.accentColor;
            PaintControlMoved(spotPanel_, 0, d);
            spotPanel_->Glyph.tint = tint;
        }
        if (BitPanel* icon = iconPanels_[std::clamp(item.kind, 1, kKindIcons) - 1])
            PaintControlMoved(icon, 0, d);
        if (timeLabel_) {
            timeLabel_->Caption = item.date;
            PaintControlMoved(timeLabel_, 0, d);
        }
        if (itemHtml_) {
            const int height = itemHtml_->Height;
            const Color color = itemHtml_->Color;
            // Height and colour are changed on the shared viewer before the document is attached
            // and painted, and put back after it is detached. Relayouts and later parses would
            // otherwise work with one item's values.
            itemHtml_->Height = HtmlHeight(item);
            itemHtml_->Color = item.baseColor;
            itemHtml_->BuildLayout(item.document.get(), true);
            PaintControlMoved(itemHtml_, 0, d);
            itemHtml_->BuildLayout(nullptr, true);
            itemHtml_->Color = color;
            itemHtml_->Height = height;
        }
        Canvas& canvas = panel->GetCanvas();
        const int left = itemHtml_ ? itemHtml_->Left - panel->Left : 0;
        for (const auto& picture : item.pictures) {
            if (!picture->image || picture->width <= 0 || picture->height <= 0)
                continue;
            // Adds the picture's place in its stack, the start of the pictures in the item and the
            // item's scrolled offset; pictures fully outside the panel are skipped.
            const int64_t top = static_cast<int64_t>(picture->y) + item.picturesTop + d;
            if (top >= panel->Height || top + picture->height <= 0)
                continue;
            canvas.SetPenColor(white);
            canvas.MoveTo(left + picture->x, Saturate(top));
            canvas.StretchDraw(picture->width, picture->height, picture->image);
        }
    }
    if (!anyShown && BothAsked()) {
        if (noDataPanel_)
            PaintControlMoved(noDataPanel_, 0, 0);
        if (noDataLabel_)
            PaintControlMoved(noDataLabel_, 0, 0);
    }
}

void AnalyseDisposalUI::DrawMainChart(Control* area)
{
    // The base chart is drawn first so the icons lie on top of it.
    DailySplitKUI::DrawMainChart(area);
    if (!area || !iconPanels_[0] || noticeMarkers_.empty())
        return;
    const float range = priceTop_ - priceBottom_;
    // A flat or unset price range has no place for an icon.
    if (!(std::fabs(range) > 0) || !std::isfinite(range))
        return;
    const int s = iconPanels_[0]->Width;
    const float c = static_cast<float>(GetHeaderHeight(0));
    const float h = static_cast<float>(area->Height) - c;
    const float width = static_cast<float>(area->Width);
    Canvas& canvas = area->GetCanvas();
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    int stack = 0;
    int previousBar = -1;
    for (const NoticeMarker& marker : noticeMarkers_) {
        if (marker.bar < 0 || marker.bar >= static_cast<int>(bars_.size()))
            continue;
        const float x = BarX(marker.bar);
        if (x < 0 || x - itemWidth_ > width)
            continue;
        // Notices on the same bar follow one another in the sorted list, so the offset grows by
        // one icon size per repeat, 0, s, 2s, and starts again at 0 on a new bar.
        stack = marker.bar == previousBar ? stack + s : 0;
        previousBar = marker.bar;
        const KLineBar& bar = bars_[static_cast<size_t>(marker.bar)];
        float y;
        // A close in the lower half puts the icon above the high, otherwise below the low, toward
        // the roomier side. With top 110, bottom 90 and close 95 the ratio is 0.75; a high of 98,
        // h 400, c 20 and s 16 give y = 240 + 20 - 16 = 244.
        if ((priceTop_ - bar.close) / range > 0.5f)
            y = (priceTop_ - bar.high) * h / range + c - static_cast<float>(stack) - static_cast<float>(s);
        else
            y = (priceTop_ - bar.low) * h / range + c + static_cast<float>(stack);
        BitPanel* icon = iconPanels_[std::clamp(marker.icon, 0, kKindIcons - 1)];
        if (!icon || !icon->Glyph.image || !std::isfinite(y))
            continue;
        canvas.SetPenColor(white);
        // Half the icon's width is taken off so that it is centred on the bar's x.
        canvas.MoveTo(TruncToInt(x) - s / 2, TruncToInt(y));
        canvas.StretchDraw(s, s, icon->Glyph.image);
    }
}
