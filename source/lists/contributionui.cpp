/*
 * Fetches the content of two index topics, parses it into up and down lists and paints these on
 * two panels by moving one set of hidden labels from row to row. Update subscribes while the
 * dialog is shown and stores an id for each topic; LoadTopic matches an index event against these
 * ids, then parses, sorts and sets the scroll ranges. The tab that is down decides which topic is
 * painted, pressed and sorted, and the indicator buttons hold the sort order, so both must be set
 * before SortLists runs. Emptying the ids makes Update subscribe again.
 */
#include "source/lists/contributionui.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

constexpr int ContributionUI::kTopicStrings[ContributionUI::kTopics];

namespace {


// The number at the front of a text; 0 when there is none, it is not finite
// or it is beyond a float.
float Figure(const std::string& text)
{
    float value = 0;
    ParseValue<float>(text, &value);
    // These figures become sort keys, and a NaN among them would break the strict ordering
    // std::sort relies on. The bound lies just under the largest float.
    return std::isfinite(value) && std::fabs(value) < 3.0e38f ? value : 0.0f;
}

std::string Member(MarkupNode& element, const char* name)
{
    MarkupNode* member = element.FindChild(name);
    return member ? member->Value() : std::string();
}

ContributionUI::Item ReadItem(MarkupNode& element)
{
    ContributionUI::Item item;
    item.symbol = Member(element, "symbol");
    item.name = Member(element, "name");
    item.price = Member(element, "price");
    if (MarkupNode* point = element.FindChild("point")) {
        const std::string& text = point->Value();
        // Only a leading '+' or '-' is a sign: an unsigned figure keeps its
        // first digit.
        const bool hasSign = !text.empty() && (text[0] == '+' || text[0] == '-');
        // The sign is cut off so that the format sees a bare figure, then put back in front:
        // "-3.2" formats 3.2 and prefixes '-'. The sort value is read from the whole text and
        // keeps its sign.
        const std::string number = hasSign ? text.substr(1) : text;
        const char* start = number.c_str();
        char* end = nullptr;
        // A second sign or blank after the first is no number.
        const double value = number.empty() || std::isspace(static_cast<unsigned char>(number[0])) ||
                                     number[0] == '+' || number[0] == '-'
                                 ? 0.0
                                 : std::strtod(start, &end);
        // end is still null when the text was refused above, as for "+-5", and equals start when
        // no digits were found, as for "abc". In both cases pointText stays empty.
        if (end && end != start && std::isfinite(value) && std::fabs(value) < 3.0e38) {
            const std::string figure = StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<float>(value));
            // Without a number format a lone sign would say nothing.
            if (!figure.empty())
                item.pointText = (hasSign ? std::string(1, text[0]) : std::string()) + figure;
        }
        item.pointValue = Figure(text);
    }
    item.changeText = Member(element, "upDown");
    if (MarkupNode* percent = element.FindChild("upDownPercentage")) {
        // Appended to the change set just above, so 1.5 and 0.8% read "1.5(0.8%)"; without a
        // percent member the change stands alone.
        item.changeText += "(" + percent->Value() + ")";
        item.percentValue = Figure(percent->Value());
    }
    return item;
}

void AppendItems(MarkupNode& root, const char* list, ContributionUI::Items& items)
{
    // FindNextChild goes on with the search begun on root, so the loop body must not start another
    // search there; ReadItem searches the element instead.
    for (MarkupNode* element = root.FindChild(list); element; element = root.FindNextChild())
        items.push_back(ReadItem(*element));
}

template <class Key>
void SortBy(ContributionUI::Items& items, Key key, bool descending)
{
    // std::sort is not stable: items with equal keys may change places, and an earlier sort by
    // another key does not survive as a tie-break. The comparison must stay strict in both
    // directions.
    std::sort(items.begin(), items.end(), [key, descending](const ContributionUI::Item& a, const ContributionUI::Item& b) {
        return descending ? key(a) > key(b) : key(a) < key(b);
    });
}

} // namespace

ContributionUI::ContributionUI() : CustomUI("ContributionUI")
{
    for (int t = 0; t < kTopics; ++t)
        topics_[t] = StringPreset::GetString(kTopicStrings[t]);
}

ContributionUI::~ContributionUI() = default;

std::unique_ptr<UI> ContributionUI::CreateInstance() const { return std::make_unique<ContributionUI>(); }

void ContributionUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = ContributionUI;
    // The two lists, painted and pressed alike.
    const std::pair<const char*, Control* Self::*> panels[] = {{"LongPanel", &Self::upPanel_},
                                                               {"ShortPanel", &Self::downPanel_}};
    for (const auto& [name, member] : panels) {
        Control* panel = this->*member = Bind(name);
        if (!panel)
            continue;
        panel->handlers.onMouseDown = H::Bind(this, &Self::PressPanel);
        panel->handlers.onPaint = H::Bind(this, &Self::PaintPanel);
    }
    // The rows' templates: hidden, the lists paint them.
    linePanel_ = HiddenWidget("LinePanel");
    const std::pair<const char*, Label* Self::*> stamps[] = {
        {"NameLabel", &Self::nameLabel_},     {"CloseLabel", &Self::closeLabel_},
        {"SpreadLabel", &Self::spreadLabel_}, {"PointLabel", &Self::pointLabel_},
    };
    for (const auto& [name, stamp] : stamps)
        this->*stamp = HiddenWidget<Label>(name);
    // The numbered buttons, a run of one name at a time, and what their clicks do.
    const struct {
        const char* name;
        Button** buttons;
        int first;  // the number of the run's first button
        int count;
        void (Self::*click)(Control*);
    } runs[] = {
        {"UpButton", upIndicators_, 0, 4, nullptr},
        {"DnButton", downIndicators_, 0, 4, nullptr},
        {"FuncButton", tabs_, 0, 2, &Self::SelectTab},
        {"SortButton", sortButtons_, 0, 2, &Self::OnUpSortButton},
        {"SortButton", sortButtons_ + 2, 2, 2, &Self::OnDownSortButton},
    };
    // The button is stored before run.click is tested, so the indicators, which have no click
    // handler, are bound too. For the second SortButton run, the number and the array both start
    // at 2, which keeps SortButton2 in sortButtons_[2].
    for (const auto& run : runs)
        for (int i = 0; i < run.count; ++i)
            if ((run.buttons[i] = Bind<Button>(run.name + std::to_string(run.first + i))) && run.click)
                run.buttons[i]->handlers.onClick = H::Bind(this, run.click);
    if (Button* cancel = Bind<Button>("CancelButton")) {
        cancel->handlers.onClick = [this](Control*) {
            // The result is set before hiding, so whatever the hiding sets off already finds it.
            SetResult(kResultCancel);
            SetVisible(false);
        };
    }
    bars_[0] = Bind<ScrollBar>("ScrollBar0");
    bars_[1] = Bind<ScrollBar>("ScrollBar1");
    if (context)
        context->Anchor = GetProject().FindObject("BoardPanel");
    if (upPanel_ && bars_[0])
        RegisterWheelPanel(upPanel_, bars_[0]);
    if (downPanel_ && bars_[1])
        RegisterWheelPanel(downPanel_, bars_[1]);
}

// Zero without a name label; painting and row presses then stop early instead of working with rows
// of no height.
int ContributionUI::RowHeight() const { return nameLabel_ ? nameLabel_->Height : 0; }

int ContributionUI::GetShownTopic() const
{
    if (tabs_[0] && tabs_[0]->Down)
        return 0;
    if (tabs_[1] && tabs_[1]->Down)
        return 1;
    return -1;
}

bool ContributionUI::ParseContent(const std::string& content, Items& up, Items& down)
{
    // Cleared before parsing, so a failed read leaves no items of an earlier message.
    up.clear();
    down.clear();
    MarkupNode root;
    if (content.empty() || !JsonDocument(&root).Parse(content))
        return false;
    AppendItems(root, "upList", up);
    AppendItems(root, "downList", down);
    return true;
}

bool ContributionUI::LoadTopic(const std::string& subscriptionId)
{
    int topic = -1;
    // An id is empty until its topic is subscribed. Without the emptiness test, an event with an
    // empty text would match such a topic.
    if (!subscriptionId.empty() && subscriptionId == ids_[0])
        topic = 0;
    else if (!subscriptionId.empty() && subscriptionId == ids_[1])
        topic = 1;
    if (topic < 0)
        return false;
    Items& up = lists_[topic][0];
    Items& down = lists_[topic][1];
    up.clear();
    down.clear();
    KezExponentStompClient* client = KezExponentStompClient::Instance();
    // The subscription is looked up by topic text, not by id; the id only tells which of the two
    // topics to load.
    auto* index = client ? dynamic_cast<SubscribedExponent*>(client->FindSubscription(topics_[topic])) : nullptr;
    const bool read = index && ParseContent(index->Content(), up, down);
    SortLists();
    // Kept wide so that rows times height cannot overflow an int before the panel height comes
    // off. With 50 rows of 20 in a panel 400 high, the bar's maximum is 1000 - 400 = 600.
    const long long row = RowHeight();
    // Lists shorter than their panel do not scroll.
    if (bars_[0] && upPanel_)
        bars_[0]->Max = static_cast<int>(std::max(0LL, static_cast<long long>(up.size()) * row - upPanel_->Height));
    if (bars_[1] && downPanel_)
        bars_[1]->Max =
            static_cast<int>(std::max(0LL, static_cast<long long>(down.size()) * row - downPanel_->Height));
    return read;
}

void ContributionUI::SortLists()
{
    const int topic = GetShownTopic();
    if (topic < 0)
        return;
    // Indicators 0 and 1 stand for the up list's percent and points, 2 and 3 for the down list's.
    // If both of a list's keys were on, the points sort would run last and decide the order.
    auto down = [this](int i) { return downIndicators_[i] && downIndicators_[i]->Down; };
    auto up = [this](int i) { return upIndicators_[i] && upIndicators_[i]->Down; };
    auto percent = [](const Item& item) { return std::isfinite(item.percentValue) ? item.percentValue : 0.0f; };
    auto points = [](const Item& item) { return std::isfinite(item.pointValue) ? item.pointValue : 0.0f; };
    Items& upList = lists_[topic][0];
    if (down(0))
        SortBy(upList, percent, true);
    else if (up(0))
        SortBy(upList, percent, false);
    if (down(1))
        SortBy(upList, points, true);
    else if (up(1))
        SortBy(upList, points, false);
    Items& downList = lists_[topic][1];
    // The directions are reversed here because falls are negative: with -3 and -1, the down
    // indicator sorts ascending and puts -3 first, so it means the largest move first on either
    // side.
    if (down(2))
        SortBy(downList, percent, false);
    else if (up(2))
        SortBy(downList, percent, true);
    if (down(3))
        SortBy(downList, points, false);
    else if (up(3))
        SortBy(downList, points, true);
}

void ContributionUI::SelectTab(Control* button)
{
    // A control that is not a tab leaves neither down; GetShownTopic then gives -1, and painting,
    // row presses and sorting do nothing.
    for (Button* tab : tabs_)
        if (tab)
            tab->Down = tab == button;
}

void ContributionUI::OnSort(Control* button, int first)
{
    // Both indicator pairs of this list are put up first, so one key at most is active after a
    // click; the other list's indicators are untouched.
    for (int i = first; i < first + 2; ++i) {
        if (upIndicators_[i])
            upIndicators_[i]->Down = false;
        if (downIndicators_[i])
            downIndicators_[i]->Down = false;
    }
    for (int i = first; i < first + 2; ++i) {
        // The second test matters for a null button, which would otherwise equal the slot of a
        // missing sort button.
        if (sortButtons_[i] != button || !sortButtons_[i])
            continue;
        if (upIndicators_[i])
            upIndicators_[i]->Down = !sortButtons_[i]->Down;
        if (downIndicators_[i])
            downIndicators_[i]->Down = sortButtons_[i]->Down;
    }
    SortLists();
}

void ContributionUI::OnUpSortButton(Control* button) { OnSort(button, 0); }

void ContributionUI::OnDownSortButton(Control* button) { OnSort(button, 2); }

void ContributionUI::PaintPanel(Control* panel)
{
    const int topic = GetShownTopic();
    const int h = RowHeight();
    if (topic < 0 || !panel || !upPanel_ || h <= 0)
        return;
    const int side = panel == upPanel_ ? 0 : panel == downPanel_ ? 1 : -1;
    if (side < 0)
        return;
    const int scroll = bars_[side] ? bars_[side]->Position : 0;
    // The templates are laid out for the up panel, so the down panel's rows shift by the distance
    // between the two: panels at 10 and 410 give 400.
    const int dx = side == 0 ? 0 : panel->Left - upPanel_->Left;
    // The up list rises and the down list falls, wherever their panels stand.
    const Color& colour = side == 0 ? kRise : kFall;
    const Items& items = lists_[topic][side];
    for (size_t i = 0; i < items.size(); ++i) {
        // With rows of 20 and a scroll of 50, rows 0 and 1 end above the panel and are skipped,
        // while row 2 starts at -10 and is drawn in part. Rows go downwards, so the first one
        // below the panel ends the loop.
        const long long y = static_cast<long long>(i) * h - scroll;
        if (y + h < 0)
            continue;
        if (y > panel->Height)
            break;
        const Item& item = items[i];
        const int dy = static_cast<int>(y);
        if (nameLabel_) {
            // One label serves all rows, so its caption must be set before each stamp.
            nameLabel_->Caption = item.name + item.symbol;
            PaintControlMoved(nameLabel_, dx, dy);
        }
        for (Label* label : {pointLabel_, spreadLabel_, closeLabel_})
            if (label)
                label->Font.textColor = colour;
        if (closeLabel_) {
            closeLabel_->Caption = item.price;
            PaintControlMoved(closeLabel_, dx, dy);
        }
        if (spreadLabel_) {
            spreadLabel_->Caption = item.changeText;
            PaintControlMoved(spreadLabel_, dx, dy);
        }
        if (pointLabel_) {
            pointLabel_->Caption = item.pointText;
            PaintControlMoved(pointLabel_, dx, dy);
        }
        PaintControlMoved(linePanel_, dx, dy);
    }
}

void ContributionUI::PressPanel(Control* panel, int, int x, int y)
{
    const int side = panel == upPanel_ ? 0 : panel == downPanel_ ? 1 : -1;
    if (side < 0)
        return;
    PressDragOn(bars_[side], x, y);
    const int topic = GetShownTopic();
    const int h = RowHeight();
    if (topic < 0 || h <= 0)
        return;
    const long long scroll = bars_[side] ? bars_[side]->Position : 0;
    const Items& items = lists_[topic][side];
    for (size_t i = 0; i < items.size(); ++i) {
        // The same formula as in PaintPanel; the two must change together or a press opens the
        // wrong stock. With rows of 20 and a scroll of 50, y = 15 falls in row 3, which spans 10
        // to 30.
        const long long top = static_cast<long long>(i) * h - scroll;
        if (!(top < y && y < top + h))
            continue;
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowStock(items[i].symbol, false);
        return;
    }
}

void ContributionUI::ClearIds()
{
    // The lists are left alone, so the old rows stay on show until a new subscription loads fresh
    // ones.
    ids_[0].clear();
    ids_[1].clear();
}

void ContributionUI::Update(float dt)
{
    CustomUI::Update(dt);
    KezExponentStompClient* client = KezExponentStompClient::Instance();
    if (!client || !IsVisible())
        return;
    for (int t = 0; t < kTopics; ++t) {
        // A topic that already has an id is left alone. If Subscribe yields an empty id, the topic
        // is tried again in the next frame.
        if (!ids_[t].empty() || topics_[t].empty())
            continue;
        std::string id;
        const bool held = client->Subscribe(topics_[t], id);
        // Must be stored before LoadTopic, which finds the topic by comparing the id with ids_.
        ids_[t] = id;
        if (held)
            LoadTopic(id);
    }
}

void ContributionUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Drops the ids of an earlier showing, so the next Update subscribes and can load again.
    ClearIds();
    SelectTab(tabs_[0]);
    SetAlign(3, 3);
}

void ContributionUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    switch (event.id) {
    case kEventDailyReset:
        // Unlike the two index events below, the reset also goes on to the base class and is not
        // marked handled.
        ClearIds();
        break;
    case kEventIndexData:
        LoadTopic(event.text);
        if (handled)
            *handled = true;
        return;
    case kEventIndexError:
        ClearIds();
        if (handled)
            *handled = true;
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}
