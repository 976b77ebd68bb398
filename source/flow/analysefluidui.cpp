/*
 * Draws a PER chart and a PBR chart for the host's selected stock: four price bands each, the
 * close on top and a cross-hair that moves in both. Update runs two countdowns, one asking for day
 * candles and the next for performance data when they are not yet held, and OnEvent moves the
 * steps on as replies arrive. The data then goes one way, from daily rows to averages, band rows
 * and axis scales, and painting uses the result. A click or a new size enters that chain at the
 * stage it affects. The band rows of the two charts are used side by side, so one row index serves
 * both.
 */
#include "source/flow/analysefluidui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

const Color kPriceYellow{1.0f, 250.0f / 255.0f, 0.0f, 1.0f};
// The band colours ("#rrggbb" separated by ","), the read-outs of the left
// viewers (price, window, average multiple) and of the right ones (the five
// band prices).
// GL_TRIANGLE_STRIP, without the GL header above the display layer.
constexpr int kGlTriangleStrip = 5;
// Columns of a performance record: the quarter's earnings per share and the
// book value per share.
constexpr int kEpsColumn = 10;
constexpr int kBookColumn = 12;

// A column the record lacks reads as 0, so callers need no check of their own.
double Cell(const GameCenter::PerformanceData& item, int column)
{
    const GameCenter::PerformanceData::Cell* cell = item.At(column);
    return cell ? cell->value : 0.0;
}
// The result refers into the given vector or to kWhite, so it must not be kept across a change to
// the vector.
const Color& ColourAt(const std::vector<Color>& colours, int k)
{
    // A colour string with fewer than five entries draws the rest in white.
    return k >= 0 && k < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(k)] : kWhite;
}

}  // namespace

// Before C++17 a static constexpr array that is indexed at run time needs this definition outside
// the class.
constexpr int AnalyseFluidUI::kWindows[3];

// What one chart draws from: the PER chart or the PBR chart.
struct AnalyseFluidUI::Chart {
    // A null panel marks a chart that cannot be drawn, and the other pointers may then be null as
    // well. ChartOf fills the fields by position, so their order must not change alone.
    Control* panel = nullptr;
    const std::vector<ValuationRow>* rows = nullptr;
    // The axis ends are values, not pixels; a top not above the bottom means there is no scale.
    float top = 0, bottom = 0;
    const std::vector<AxisLabel>* labels = nullptr;
    const std::vector<Color>* colours = nullptr;
    // Pixels below the panel's top; a negative number means there is no line to draw.
    int cursorY = -1;
    float cursorValue = 0;
    // PER bands follow the next row's lines; PBR bands are flat steps.
    bool trapezoids = false;
};

AnalyseFluidUI::AnalyseFluidUI(ViewPageframeUI* host) : CustomUI("AnalyseFluidUI"), host_(host)
{
    // The two charts take the whole page area, width and height apart.
    SetScaleLayout(false);
}

AnalyseFluidUI::~AnalyseFluidUI() = default;

// The new instance shares nothing but the host pointer; it loads its own data once shown.
std::unique_ptr<UI> AnalyseFluidUI::CreateInstance() const { return std::make_unique<AnalyseFluidUI>(host_); }

// Built once, on the first call. The names match those looked up in OnCreate, so the two are to be
// changed together.
const std::vector<std::string>& AnalyseFluidUI::BoundNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out = {"BgPanel",  "XPanel",   "YPanel",       "XLabel",   "YLabel",
                                        "PerBasePanel", "PerPanel", "PbrBasePanel", "PbrPanel", "PerLabel",
                                        "PbrLabel", "InfoButton", "NumLabel",   "DateLabel"};
        for (int i = 0; i < 4; ++i) {
            out.push_back("PerButton" + std::to_string(i));
            out.push_back("PbrButton" + std::to_string(i));
            out.push_back("PerBandLabel" + std::to_string(i));
            out.push_back("PbrBandLabel" + std::to_string(i));
        }
        for (int j = 0; j < 3; ++j) {
            out.push_back("DateButton" + std::to_string(j));
            out.push_back("FilterButton" + std::to_string(j));
        }
        for (const char* name : {"LHTMLViewer0", "RHTMLViewer0", "LHTMLViewer1", "RHTMLViewer1"})
            out.push_back(name);
        return out;
    }();
    return names;
}

// Without a host the code is empty, which Update takes as a reason not to send a request.
std::string AnalyseFluidUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

// Both charts get the same three handlers. Painting tells them apart by the control passed in,
// while the mouse handlers ignore it, as the cursor belongs to both.
void AnalyseFluidUI::BindChart(Control* panel)
{
    if (!panel)
        return;
    panel->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalyseFluidUI::OnChartMouseMove);
    panel->handlers.onDoubleClick = ControlHandlers::Bind(this, &AnalyseFluidUI::OnChartDoubleClick);
    panel->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseFluidUI::PaintChart);
}

void AnalyseFluidUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    // The cross-hair boxes and the number and date labels are fetched through HiddenWidget because
    // the paint code places and paints them itself, the labels many times in one pass.
    xPanel_ = HiddenWidget("XPanel");
    yPanel_ = HiddenWidget("YPanel");
    xLabel_ = HiddenWidget<Label>("XLabel");
    yLabel_ = HiddenWidget<Label>("YLabel");
    perBasePanel_ = Bind("PerBasePanel");
    perPanel_ = Bind("PerPanel");
    BindChart(perPanel_);
    pbrBasePanel_ = Bind("PbrBasePanel");
    pbrPanel_ = Bind("PbrPanel");
    BindChart(pbrPanel_);
    perLabel_ = Bind<Label>("PerLabel");
    pbrLabel_ = Bind<Label>("PbrLabel");
    infoButton_ = Bind("InfoButton");
    if (infoButton_)
        infoButton_->handlers.onClick = ControlHandlers::Bind(this, &AnalyseFluidUI::OnInfoButtonClick);
    numLabel_ = HiddenWidget<Label>("NumLabel");
    dateLabel_ = HiddenWidget<Label>("DateLabel");
    for (int i = 0; i < 4; ++i) {
        perButtons_[i] = Bind("PerButton" + std::to_string(i));
        pbrButtons_[i] = Bind("PbrButton" + std::to_string(i));
        perBandLabels_[i] = Bind<Label>("PerBandLabel" + std::to_string(i));
        pbrBandLabels_[i] = Bind<Label>("PbrBandLabel" + std::to_string(i));
    }
    for (int j = 0; j < 3; ++j) {
        // The assignment inside the condition is meant: a button that is not found stays null, and
        // later loops skip it.
        if ((dateButtons_[j] = Bind<Button>("DateButton" + std::to_string(j))))
            dateButtons_[j]->handlers.onClick = ControlHandlers::Bind(this, &AnalyseFluidUI::OnDateButtonClick);
        if ((filterButtons_[j] = Bind<Button>("FilterButton" + std::to_string(j))))
            filterButtons_[j]->handlers.onClick = ControlHandlers::Bind(this, &AnalyseFluidUI::OnFilterButtonClick);
    }
    for (int i = 0; i < 2; ++i) {
        leftViewers_[i] = Bind<HTMLViewer>("LHTMLViewer" + std::to_string(i));
        rightViewers_[i] = Bind<HTMLViewer>("RHTMLViewer" + std::to_string(i));
    }

    if (YRObject* anchor = GetProject().FindObject("BgPanel")) {
        if (context)
            context->Anchor = anchor;
        // The design size is the background panel's, so it can be set only after that panel has
        // been bound.
        if (bgPanel_)
            SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
    const StringSplitter<> pieces(StringPreset::GetString(StringId::kBandColours), ',');
    // Both charts take their colours from the same string. The lists are emptied first, so
    // creating the page again does not append a second set.
    for (std::vector<Color>* colours : {&perColors_, &pbrColors_}) {
        colours->clear();
        for (const std::string& piece : pieces.Items())
            colours->push_back(ParseHexColor(piece));
    }
}

void AnalyseFluidUI::OnUnload()
{
    ClearBandRows();
    CustomUI::OnUnload();
}

// Spreads four buttons over the panel's height with equal gaps above, between and below. A panel
// of 300 with buttons of 40 gives gaps of 28 and tops at 28, 96, 164 and 232. The first button's
// height stands for all four in the gap.
void AnalyseFluidUI::PlaceButtonColumn(Control* const (&buttons)[4], Label* const (&names)[4], Control* panel)
{
    if (!panel || !buttons[0])
        return;
    const int gap = (panel->Height - 4 * buttons[0]->Height) / 5;
    int top = panel->Top + gap;
    for (int i = 0; i < 4; ++i) {
        Control* button = buttons[i];
        // A missing button ends the column: those after it keep their old places.
        if (!button)
            return;
        button->Top = top;
        top += button->Height + gap;
        // The swatch's name just right of it, on its middle.
        if (Label* name = names[i]) {
            // The gap to the name is half the button's width, but at least 2 pixels.
            name->Left = button->Left + button->Width + std::max(2, button->Width / 2);
            name->Top = button->Top + (button->Height - name->Height) / 2;
        }
    }
}

void AnalyseFluidUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    PlaceButtonColumn(perButtons_, perBandLabels_, perPanel_);
    PlaceButtonColumn(pbrButtons_, pbrBandLabels_, pbrPanel_);
    // Keeps the button square after the base class has laid out the page.
    if (infoButton_)
        infoButton_->Width = infoButton_->Height;
    // The axis labels and the row width are worked out from the panels' sizes, so they are built
    // again after the layout.
    BuildBands();
}

// ---- showing, requests and events ----

void AnalyseFluidUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible || !IsLoaded())
        return;
    if (bgPanel_)
        SetClientSize(bgPanel_->Width, bgPanel_->Height);
    AttachScroller(nullptr);
    cursorActive_ = false;
    cursorX_ = cursorYPer_ = cursorIndex_ = -1;
    readoutPending_ = false;
    // With the daily rows gone, the two button calls below set the buttons and settings but leave
    // no bands of the former stock.
    dailyRows_.clear();
    built_ = false;
    ShowReadouts(false);
    // A countdown above 0 is running and one at 0 is stopped. The candle step goes first and sets
    // off the performance step itself.
    candleCountdown_ = kStepDelay;
    perfCountdown_ = 0;
    // The click handlers serve to set the starting state: the period chosen last is kept, while
    // the averaging window goes back to the first one.
    OnDateButtonClick(dateButtons_[periodIndex_]);
    OnFilterButtonClick(filterButtons_[0]);
}

void AnalyseFluidUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!IsLoaded())
        return;
    // Once built_ is set the loading steps are skipped, until the page is reset.
    if (!built_) {
        GameCenter* center = GameCenter::Get();
        const std::string symbol = GetSymbol();
        if (candleCountdown_ > 0) {
            candleCountdown_ -= dt;
            if (candleCountdown_ > 0.0f)
                LoopWake::DueInSeconds(candleCountdown_);
            if (candleCountdown_ <= 0) {
                candleCountdown_ = 0;
                // After a request the next step waits for the reply in OnEvent. If the candles are
                // there, the performance countdown is set to dt, so the block below takes off the
                // same dt and finishes within this call. A dt of 0 would leave it stopped, hence
                // the other value.
                if (center && !symbol.empty() && center->CandleList(GameCenter::kCandleDay).Count() == 0)
                    center->RequestCandles(symbol, kRequestCount, true, false);
                else
                    perfCountdown_ = dt > 0 ? dt : kStepDelay;
            }
        }
        if (perfCountdown_ > 0) {
            perfCountdown_ -= dt;
            if (perfCountdown_ > 0.0f)
                LoopWake::DueInSeconds(perfCountdown_);
            if (perfCountdown_ <= 0) {
                perfCountdown_ = 0;
                // Data already held is used at once, without a request. The same branch runs when
                // there is no center or no stock code; BuildDailyRows then clears the rows and
                // copes with a missing center.
                if (center && !symbol.empty() && center->PerformanceList().Count() == 0) {
                    center->RequestPerformanceData(symbol, kRequestCount, true);
                } else {
                    BuildDailyRows();
                    ShowReadouts(false);
                }
            }
        }
    }
    // Cursor moves only raise this flag, so several moves between two updates load the viewers
    // once.
    if (readoutPending_) {
        readoutPending_ = false;
        FillReadouts();
    }
}

// Replaces the whole document; an empty list of lines leaves the viewer blank, which
// BuildDailyRows uses to clear it.
void AnalyseFluidUI::LoadLines(HTMLViewer* viewer, const std::vector<std::string>& lines)
{
    if (!viewer)
        return;
    viewer->Document.Clear();
    for (const std::string& line : lines)
        viewer->Document.Add(line);
    viewer->LoadDocument(false, 0);
}

void AnalyseFluidUI::FillReadouts()
{
    // The rows may have been rebuilt since the flag was raised, so the index is checked against
    // both lists again.
    if (cursorIndex_ < 0 || cursorIndex_ >= static_cast<int>(perBandRows_.size()) ||
        cursorIndex_ >= static_cast<int>(pbrBandRows_.size()))
        return;
    const ValuationRow& per = perBandRows_[static_cast<size_t>(cursorIndex_)];
    const ValuationRow& pbr = pbrBandRows_[static_cast<size_t>(cursorIndex_)];
    // Index 0 is PER and 1 is PBR, in the texts, the rows and the viewers alike.
    const int ids[2] = {StringId::kPerReadout, StringId::kPbrReadout};
    const ValuationRow* rows[2] = {&per, &pbr};
    for (int c = 0; c < 2; ++c) {
        const ValuationRow& r = *rows[c];
        // Entry 2 is the middle one of the five multiples and is shown as the average, next to the
        // price and the window it was taken over.
        LoadLines(leftViewers_[c],
                  {"<b>", StringPreset::GetString(ids[c], static_cast<double>(r.price), maWindow_,
                                                  static_cast<double>(r.multiple[2])),
                   "</b>"});
        LoadLines(rightViewers_[c],
                  {"<b>",
                   StringPreset::GetString(StringId::kBandPrices, static_cast<double>(r.value[0]),
                                           static_cast<double>(r.value[1]), static_cast<double>(r.value[2]),
                                           static_cast<double>(r.value[3]), static_cast<double>(r.value[4])),
                   "</b>"});
    }
}

void AnalyseFluidUI::ShowReadouts(bool show)
{
    for (HTMLViewer* viewer : {leftViewers_[0], rightViewers_[0], leftViewers_[1], rightViewers_[1]}) {
        if (!viewer)
            continue;
        if (show)
            viewer->Show();
        else
            viewer->Hide();
    }
    // The read-outs take the column beside the swatches, naming the band
    // prices themselves; the swatches' names give way to them.
    for (Label* const (*names)[4] : {&perBandLabels_, &pbrBandLabels_})
        for (Label* name : *names)
            if (name && show)
                name->Hide();
            else if (name)
                name->Show();
}

// Nothing is handled while the page is hidden. A reply missed that way does no harm to the
// loading, because showing the page starts the steps again.
void AnalyseFluidUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsLoaded() || !IsVisible() || !handled)
        return;
    switch (event.id) {
    case kEventStockSelected:
    case kEventDailyReset:
        // Both events reload the page and are not marked as handled, so the base class receives
        // them too.
        OnVisibleChanged(true);
        break;
    case GameCenter::kMsgCandles:
        // Only day candles start the performance step. A refused request asks for a token instead,
        // and the token's arrival starts the loading over.
        if (event.value == 0 && event.data == GameCenter::kCandleDay)
            perfCountdown_ = kStepDelay;
        else if (event.value == ResultCode::kUnauthorized)
            if (GameCenter* center = GameCenter::Get())
                center->RequestToken(true);
        *handled = true;
        return;
    case GameCenter::kMsgPerformanceData:
        if (event.value == 0) {
            // The reply may come after the lists have changed, so the rows are built from the
            // lists as they are now. Setting built_ then stops the steps in Update.
            BuildDailyRows();
            built_ = true;
        } else if (event.value == ResultCode::kUnauthorized) {
            if (GameCenter* center = GameCenter::Get())
                center->RequestToken(true);
        }
        *handled = true;
        return;
    case GameCenter::kMsgToken:
        if (event.value == 0) {
            // Starts again from the candle step whichever request was refused; lists already
            // filled are not requested a second time.
            candleCountdown_ = kStepDelay;
            perfCountdown_ = 0;
        }
        break;
    case RTContext::kEventKeyDown:
        // Keys belong to the chart only while the cross-hair is shown; otherwise they go on to the
        // base class.
        if (cursorActive_) {
            OnKey(event.value);
            *handled = true;
            return;
        }
        break;
    default:
        break;
    }
    if (!*handled)
        CustomUI::OnEvent(event, handled);
}

// Keys 38 and 40 move the horizontal lines up and down by one pixel in both charts, and 37 and 39
// go one row back or on.
void AnalyseFluidUI::OnKey(int key)
{
    if (key == 38 || key == 40) {
        const int step = key == 38 ? -1 : 1;
        cursorYPer_ += step;
        cursorYPbr_ += step;
        // A panel of no height leaves the values where they were.
        if (perPanel_ && perPanel_->Height > 0)
            cursorValuePer_ = perAxisTop_ - (perAxisTop_ - perAxisBottom_) * static_cast<float>(cursorYPer_) /
                                                static_cast<float>(perPanel_->Height);
        if (pbrPanel_ && pbrPanel_->Height > 0)
            cursorValuePbr_ = pbrAxisTop_ - (pbrAxisTop_ - pbrAxisBottom_) * static_cast<float>(cursorYPbr_) /
                                                static_cast<float>(pbrPanel_->Height);
        return;
    }
    if ((key != 37 && key != 39) || perBandRows_.empty())
        return;
    const int last = static_cast<int>(perBandRows_.size()) - 1;
    // The cursor stops at the first and last row. The list is known not to be empty here, so last
    // is at least 0.
    cursorIndex_ = std::max(0, std::min(cursorIndex_ + (key == 37 ? -1 : 1), last));
    // Puts both lines back on the new row's price, which drops any steps made up or down.
    UpdateCursor();
}

// ---- buttons ----

void AnalyseFluidUI::OnDateButtonClick(Control* control)
{
    // BuildBands reads the period from the buttons' Down state and not from periodIndex_, so the
    // states must be settled before it is called. periodIndex_ remembers the choice for the next
    // showing.
    for (int k = 0; k < 3; ++k) {
        if (!dateButtons_[k])
            continue;
        dateButtons_[k]->Down = false;
        if (control == dateButtons_[k]) {
            periodIndex_ = k;
            dateButtons_[k]->Down = true;
        }
    }
    ShowReadouts(false);
    // The averages cover all daily rows and do not depend on the period, so cutting the bands anew
    // is enough.
    BuildBands();
}

void AnalyseFluidUI::OnFilterButtonClick(Control* control)
{
    // Another control changes nothing, the buttons' states included.
    int chosen = -1;
    // The match is found before a state is changed; the null check keeps a missing button from
    // matching a null control.
    for (int k = 0; k < 3; ++k)
        if (control && control == filterButtons_[k])
            chosen = k;
    if (chosen < 0)
        return;
    for (Button* button : filterButtons_)
        if (button)
            button->Down = false;
    filterButtons_[chosen]->Down = true;
    maWindow_ = kWindows[chosen];
    // A new window changes the averages and with them the bands. Without daily rows the window is
    // just kept, and BuildDailyRows applies it later.
    if (!dailyRows_.empty())
        ComputeAverages(maWindow_);
}

void AnalyseFluidUI::OnInfoButtonClick(Control* control)
{
    if (!control)
        return;
    int id = 0;
    // The button's Hint carries a string id as text. That string and the two ids after it make up
    // the message, so the three must stay consecutive.
    ParseValue<int>(control->Hint, &id);
    WarningUI* warning = warning_.Get(*this);
    if (!warning)
        return;
    warning->SetHtml({StringPreset::GetString(id), StringPreset::GetString(id + 1), StringPreset::GetString(id + 2)});
    warning->ShowModal(true);
}

// ---- cursor ----

void AnalyseFluidUI::OnChartDoubleClick(Control*, int, int x, int y)
{
    // A second double-click puts the cross-hair away and brings the swatches' names back.
    if (cursorActive_) {
        cursorActive_ = false;
        ShowReadouts(false);
        return;
    }
    ShowReadouts(true);
    pointerX_ = x;
    pointerY_ = y;
    // The cursor becomes active inside HitTestRow, and only if a row is found there.
    HitTestRow();
}

void AnalyseFluidUI::OnChartMouseMove(Control*, int x, int y)
{
    if (!cursorActive_)
        return;
    pointerX_ = x;
    pointerY_ = y;
    HitTestRow();
}

// Finds the row under the pointer and moves the cursor to it. With rows 10 wide and no offset, x
// 37 falls in row 3, which spans 30 to 40. If no row is hit the cursor stays as it was.
void AnalyseFluidUI::HitTestRow()
{
    if (perBandRows_.empty())
        return;
    // The PER panel's width is used for both charts, as the row width is worked out from it too.
    const float width = perPanel_ ? static_cast<float>(perPanel_->Width) : 0.0f;
    const float x = static_cast<float>(pointerX_);
    const int n = static_cast<int>(perBandRows_.size());
    int hit = -1;
    for (int i = 0; i < n; ++i) {
        const float c = (static_cast<float>(i) + 0.5f) * rowWidth_ + originX_;
        const float h = 0.5f * rowWidth_;
        if (c + h < 0 || c - h > width)
            continue;
        if (c - h < x && x < c + h) {
            hit = i;
            break;
        }
    }
    // A pointer past the right edge takes the last row; there is no such rule for the left side.
    if (hit < 0 && x > width)
        hit = n - 1;
    if (hit < 0)
        return;
    cursorIndex_ = hit;
    UpdateCursor();
    cursorActive_ = true;
}

void AnalyseFluidUI::UpdateCursor()
{
    const int i = cursorIndex_;
    if (i < 0 || i >= static_cast<int>(perBandRows_.size()) || i >= static_cast<int>(pbrBandRows_.size()))
        return;
    const ValuationRow& per = perBandRows_[static_cast<size_t>(i)];
    const ValuationRow& pbr = pbrBandRows_[static_cast<size_t>(i)];
    // The middle of the row, counted from the panel's left edge; ChartPaint::Cursor adds the
    // panel's position.
    cursorX_ = TruncToInt((static_cast<double>(i) + 0.5) * rowWidth_ + originX_);
    // A chart without a scale has no height to place the line in.
    auto lineY = [](float top, float bottom, float price, Control* panel) {
        if (!panel || top <= bottom)
            return -1;
        // With an axis from 120 to 80 on a height of 200, a price of 110 lies at 10 * 200 / 40 =
        // 50 pixels below the top. The -1 returned above makes the painting leave the cross-hair
        // out.
        return TruncToInt((static_cast<double>(top) - price) * panel->Height / (static_cast<double>(top) - bottom));
    };
    cursorYPer_ = lineY(perAxisTop_, perAxisBottom_, per.price, perPanel_);
    cursorYPbr_ = lineY(pbrAxisTop_, pbrAxisBottom_, pbr.price, pbrPanel_);
    cursorValuePer_ = per.price;
    cursorValuePbr_ = pbr.price;
    if (xLabel_)
        xLabel_->Caption = per.label;
    readoutPending_ = true;
}

// ---- rows, bands and scales ----

void AnalyseFluidUI::ClearBandRows()
{
    perBandRows_.clear();
    pbrBandRows_.clear();
}

void AnalyseFluidUI::BuildDailyRows()
{
    // Everything shown is dropped before the center is looked up, so a missing center leaves an
    // empty page and not old data.
    dailyRows_.clear();
    for (HTMLViewer* viewer : {leftViewers_[0], rightViewers_[0], leftViewers_[1], rightViewers_[1]})
        LoadLines(viewer, {});
    ClearBandRows();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // Copies of the two lists, each item read once under the list's lock.
    GCArray<GameCenter::CandleChartData>& candleList = center->CandleList(GameCenter::kCandleDay);
    std::vector<ValuationSeries::Candle> candles;
    candles.reserve(static_cast<size_t>(std::max(0, candleList.Count())));
    for (int i = 0; i < candleList.Count(); ++i)
        if (RefPtr<GameCenter::CandleChartData> c = candleList.Get(static_cast<uint32_t>(i)))
            candles.push_back({c->key, c->close});
    GCArray<GameCenter::PerformanceData>& performance = center->PerformanceList();
    std::vector<ValuationSeries::Quarter> quarters;
    for (int i = 0; i < performance.Count(); ++i)
        if (RefPtr<GameCenter::PerformanceData> q = performance.Get(static_cast<uint32_t>(i)))
            quarters.push_back({q->key, Cell(*q, kEpsColumn), Cell(*q, kBookColumn)});
    dailyRows_ = ValuationSeries::BuildDailyRows(candles, quarters);
    // ComputeAverages goes on to build the bands; without daily rows the band rows stay empty as
    // cleared above.
    if (!dailyRows_.empty())
        ComputeAverages(maWindow_);
}

void AnalyseFluidUI::ComputeAverages(int window)
{
    ValuationSeries::ComputeAverages(dailyRows_, window);
    // The band rows are made from the averaged daily rows, so they would be out of date without
    // this call.
    BuildBands();
}

// Cuts the daily rows to the chosen period and makes the rows of both charts. The old rows go
// first, so on an early return the lists are empty and PaintChart draws nothing.
void AnalyseFluidUI::BuildBands()
{
    ClearBandRows();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    if (candles.Count() == 0 || center->PerformanceList().Count() == 0)
        return;
    RefPtr<GameCenter::CandleChartData> last = candles.Get(static_cast<uint32_t>(candles.Count() - 1));
    // With no DateButton down the period starts at the last day: none is kept.
    int years = 0;
    // The first button that is down decides: button 0 gives 1, button 1 gives 2 and button 2 gives
    // 3.
    for (int k = 0; k < 3 && years == 0; ++k)
        if (dateButtons_[k] && dateButtons_[k]->Down)
            years = k + 1;
    const int64_t start = ValuationSeries::PeriodStart(last ? last->key : std::string(), years);
    ValuationSeries::BuildBands(dailyRows_, start, perBandRows_, pbrBandRows_);
    if (perBandRows_.empty())
        return;
    // The old cursor position belongs to rows that no longer exist, so the cross-hair is hidden
    // until a row is hit again.
    cursorActive_ = false;
    cursorX_ = cursorYPer_ = -1;
    ComputeScales();
}

void AnalyseFluidUI::ComputeScales()
{
    // The references let one loop write the scale straight into the members of either chart.
    struct Chart {
        const std::vector<ValuationRow>& rows;
        Control* panel;
        float& top;
        float& bottom;
        std::vector<AxisLabel>& labels;
    } charts[2] = {{perBandRows_, perPanel_, perAxisTop_, perAxisBottom_, perAxisLabels_},
                   {pbrBandRows_, pbrPanel_, pbrAxisTop_, pbrAxisBottom_, pbrAxisLabels_}};
    for (Chart& c : charts) {
        float lo = 0, hi = 0;
        // Each chart is scaled to its own range of values, so the same price may lie at different
        // heights in the two.
        ValuationSeries::ValueRange(c.rows, &lo, &hi);
        AxisScale scale = ValuationSeries::MakeAxisScale(lo, hi, c.panel ? c.panel->Height : 0);
        c.top = scale.top;
        c.bottom = scale.bottom;
        c.labels = std::move(scale.labels);
    }
    const float width = perPanel_ ? static_cast<float>(perPanel_->Width) : 0.0f;
    const float rows = static_cast<float>(perBandRows_.size());
    // The rows share the panel's width evenly: 250 rows on 500 pixels are 2 wide each. The value
    // is a fraction, so many rows still fit a narrow panel.
    rowWidth_ = rows > 0 ? width / rows : 0.0f;
    originX_ = 0;
    if ((rows - 1) * rowWidth_ > width)
        originX_ = width - (rows - 1) * rowWidth_;
}

// ---- painting ----

AnalyseFluidUI::Chart AnalyseFluidUI::ChartOf(Control* panel)
{
    Chart chart;
    if (!panel)
        return chart;
    if (panel == perPanel_) {
        // The chart points at members and copies the scale and cursor, so it is good for one paint
        // and must not be kept while rows are rebuilt.
        chart = {panel, &perBandRows_, perAxisTop_, perAxisBottom_, &perAxisLabels_, &perColors_, cursorYPer_,
                 cursorValuePer_, true};
    } else if (panel == pbrPanel_) {
        chart = {panel, &pbrBandRows_, pbrAxisTop_, pbrAxisBottom_, &pbrAxisLabels_, &pbrColors_, cursorYPbr_,
                 cursorValuePbr_, false};
    }
    return chart;
}

// One paint of a valuation chart: where the rows lie on the panel, the
// grid and its labels, the four bands, the top band line and the close,
// the quarter captions and the cursor.
struct AnalyseFluidUI::ChartPaint {
    AnalyseFluidUI& ui;
    const Chart& chart;
    const std::vector<ValuationRow>& rows;
    int n;
    Control* panel;
    Canvas& canvas;
    float L, T, W, H;
    float range;
    // Working space shared by the drawing steps; a step that follows another has to clear it
    // before adding its own points.
    std::vector<ColoredVertex> lines;

    ChartPaint(AnalyseFluidUI& owner, const Chart& shown)
        : ui(owner),
          chart(shown),
          rows(*shown.rows),
          n(static_cast<int>(shown.rows->size())),
          panel(shown.panel),
          canvas(shown.panel->GetCanvas()),
          L(static_cast<float>(shown.panel->Left)),
          T(static_cast<float>(shown.panel->Top)),
          W(static_cast<float>(shown.panel->Width)),
          H(static_cast<float>(shown.panel->Height)),
          range(shown.top - shown.bottom)
    {
    }

    // Maps a value to a height on the panel: with T 10, H 200 and an axis from 120 to 80, the
    // value 110 lands at 60.
    float Y(float v) const { return T + (chart.top - v) * H / range; }
    // The left side of row i, where bands and close are drawn; the cursor uses the row's middle.
    float X(int i) const { return L + ui.originX_ + static_cast<float>(i) * ui.rowWidth_; }
    const ValuationRow& Row(int i) const { return rows[static_cast<size_t>(i)]; }
    void Grid();
    void Bands();
    void Band(int k, std::vector<ColoredVertex>& strip) const;
    void TopLineAndClose();
    void Captions() const;
    void Cursor();
};

// Axis labels and grid lines, the lines in one call.
void AnalyseFluidUI::ChartPaint::Grid()
{
    // The clip is lifted because half of the top number lies above the panel's edge.
    canvas.SetClipRect(nullptr);
    lines.reserve(chart.labels->size() * 2);
    for (const AxisLabel& label : *chart.labels) {
        lines.push_back(MakeColoredVertex(L, T + static_cast<float>(label.y), kGrid));
        lines.push_back(MakeColoredVertex(L + W, T + static_cast<float>(label.y), kGrid));
    }
    DrawColoredLines(lines, 1);
    Label* const number = ui.numLabel_;
    if (!number)
        return;
    // Half the label's height is taken off so that the number's middle sits on its grid line; the
    // one label is painted again for each number, moved down by label.y.
    const int top = panel->Top - number->Height / 2;
    for (const AxisLabel& label : *chart.labels) {
        number->Caption = label.text;
        number->Top = top;
        PaintControlMoved(number, 0, label.y);
    }
}

// Four bands, each in one call.
void AnalyseFluidUI::ChartPaint::Bands()
{
    std::vector<ColoredVertex> strip;
    strip.reserve(static_cast<size_t>(n) * 4 + 8);
    // Band k fills the space between values k and k + 1, so the five values of a row make four
    // bands.
    for (int k = 0; k < 4; ++k) {
        strip.clear();
        Band(k, strip);
        DrawColoredArrays(strip.data(), static_cast<int>(strip.size()), kGlTriangleStrip);
    }
}

// The quads of a run of rows as one triangle strip (the same two triangles
// per quad, with the diagonal from the row's lower corner to the far upper
// one), runs joined by repeated vertices that cover nothing.
void AnalyseFluidUI::ChartPaint::Band(int k, std::vector<ColoredVertex>& strip) const
{
    const Color& colour = ColourAt(*chart.colours, k);
    bool open = false;  // the strip ends at this row's near side
    // The last row starts no quad; it serves as the far side of the one before.
    for (int i = 0; i + 1 < n; ++i) {
        const ValuationRow& r = Row(i);
        // A band needs both its edges. A row lacking one ends the run, and the gap stays open.
        if (!r.valid[k] || !r.valid[k + 1]) {
            open = false;
            continue;
        }
        const ValuationRow& next = Row(i + 1);
        const bool nextValid = next.valid[k] && next.valid[k + 1];
        const float x = X(i), yA = Y(r.value[k]), yB = Y(r.value[k + 1]);
        // If the next row cannot continue the band, it ends level at the middle of this row: with
        // rows 4 wide, 2 pixels after the row's start.
        const float x2 = nextValid ? X(i + 1) : L + ui.originX_ + (static_cast<float>(i) + 0.5f) * ui.rowWidth_;
        float yA2 = yA, yB2 = yB;
        if (chart.trapezoids && nextValid) {
            yA2 = Y(next.value[k]);
            yB2 = Y(next.value[k + 1]);
        }
        const ColoredVertex nearB = MakeColoredVertex(x, yB, colour);
        if (!open && !strip.empty()) {
            const ColoredVertex last = strip.back();
            // The last point and the new first point are each repeated, which gives triangles
            // without area between the runs. Two points are added, so the count stays even and the
            // following quads are split the same way.
            strip.insert(strip.end(), {last, nearB});
        }
        // A trapezoid run already ends at this row's near side; a flat step
        // starts again there (the join is a line of no width).
        if (!open || !chart.trapezoids)
            strip.insert(strip.end(), {nearB, MakeColoredVertex(x, yA, colour)});
        strip.insert(strip.end(), {MakeColoredVertex(x2, yB2, colour), MakeColoredVertex(x2, yA2, colour)});
        open = nextValid;
    }
}

// The top band line, then the close: each one call of segments.
void AnalyseFluidUI::ChartPaint::TopLineAndClose()
{
    lines.clear();
    // The four bands use colours 0 to 3; the fifth belongs to the line along the top value.
    const Color& topColour = ColourAt(*chart.colours, 4);
    for (int i = 0; i + 1 < n; ++i) {
        const ValuationRow& r = Row(i);
        const ValuationRow& next = Row(i + 1);
        // A segment is drawn only between two neighbouring rows that both have the value, so a gap
        // is not bridged here, unlike in the close below.
        if (!r.valid[4] || !next.valid[4])
            continue;
        lines.push_back(MakeColoredVertex(X(i), Y(r.value[4]), topColour));
        lines.push_back(MakeColoredVertex(X(i + 1), Y(next.value[4]), topColour));
    }
    DrawColoredLines(lines, 3);
    lines.clear();
    // px and py hold the last point drawn. Prices 100, 0 and 104 in rows 0 to 2 give one segment
    // from row 0 straight to row 2.
    float px = X(0), py = Y(rows[0].price);
    for (int i = 1; i < n; ++i) {
        const ValuationRow& r = Row(i);
        if (r.price <= 0)
            continue;  // bridged to the next day with a price
        lines.push_back(MakeColoredVertex(px, py, kPriceYellow));
        px = X(i), py = Y(r.price);
        lines.push_back(MakeColoredVertex(px, py, kPriceYellow));
    }
    DrawColoredLines(lines, 3);
}

// Quarter captions under the chart; row 0's is never drawn.
void AnalyseFluidUI::ChartPaint::Captions() const
{
    Label* const date = ui.dateLabel_;
    if (!date)
        return;
    for (int i = 1; i < n; ++i) {
        const ValuationRow& r = Row(i);
        // Rows without a marker have no caption; the one date label is moved and painted again for
        // each that has.
        if (r.marker.empty())
            continue;
        date->Left = TruncToInt(X(i) - static_cast<float>(date->Width / 2));
        date->Top = panel->Top + panel->Height;
        date->Caption = r.marker;
        PaintControlMoved(date, 0, 0);
    }
}

// The cross-hair and its value and date boxes.
void AnalyseFluidUI::ChartPaint::Cursor()
{
    const int cursorX = ui.cursorX_;
    // A line moved above the panel's top by key has a negative height and hides that chart's
    // cross-hair as well.
    if (!ui.cursorActive_ || cursorX < 0 || chart.cursorY < 0)
        return;
    const float cx = L + static_cast<float>(cursorX);
    const float cy = T + static_cast<float>(chart.cursorY);
    lines.clear();
    // Two pairs of points: the vertical line over the full height, then the horizontal one over
    // the full width.
    lines.insert(lines.end(), {MakeColoredVertex(cx, T, kBlack), MakeColoredVertex(cx, T + H, kBlack),
                               MakeColoredVertex(L, cy, kBlack), MakeColoredVertex(L + W, cy, kBlack)});
    DrawColoredLines(lines, 1);
    if (ui.yLabel_) {
        char text[64];
        std::snprintf(text, sizeof text, "%.02f", static_cast<double>(chart.cursorValue));
        ui.yLabel_->Caption = text;
    }
    if (Control* xPanel = ui.xPanel_) {
        // The box is centred under the vertical line, and its label starts at the box's left and
        // rests on its lower edge. The box is painted first so that the text lies over it.
        xPanel->Left = panel->Left + cursorX - xPanel->Width / 2;
        xPanel->Top = panel->Top + panel->Height;
        if (ui.xLabel_) {
            ui.xLabel_->Left = xPanel->Left;
            ui.xLabel_->Top = xPanel->Top + xPanel->Height - ui.xLabel_->Height;
        }
        PaintControlMoved(xPanel, 0, 0);
        PaintControlMoved(ui.xLabel_, 0, 0);
    }
    if (Control* yPanel = ui.yPanel_) {
        // The value box is centred on the horizontal line; only its height changes, its left edge
        // stays as laid out.
        yPanel->Top = panel->Top + chart.cursorY - yPanel->Height / 2;
        if (ui.yLabel_)
            ui.yLabel_->Top = yPanel->Top;
        PaintControlMoved(yPanel, 0, 0);
        PaintControlMoved(ui.yLabel_, 0, 0);
    }
}

void AnalyseFluidUI::PaintChart(Control* control)
{
    const Chart chart = ChartOf(control);
    // The panel is tested first because a chart with no panel has null rows and labels. The last
    // test keeps the range above 0 for the division in Y.
    if (!chart.panel || chart.rows->empty() || chart.labels->empty() || chart.top <= chart.bottom)
        return;
    ChartPaint paint(*this, chart);
    paint.Grid();
    // The clip counts from the panel's own corner, while the vertices include the panel's
    // position.
    const ShapeRect clip{0, 0, chart.panel->Width, chart.panel->Height};
    paint.canvas.SetClipRect(&clip);
    paint.Bands();
    paint.TopLineAndClose();
    // The captions and the date box lie below the panel and would be cut off with the clip still
    // set. The cross-hair comes last, over everything else.
    paint.canvas.SetClipRect(nullptr);
    paint.Captions();
    paint.Cursor();
}
