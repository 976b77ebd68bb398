// The new-high/new-low and rise/fall group pages on their layouts: the group
// tables of each side, choosing a group from outside, the request countdown,
// and how School replies and rise/fall buckets fill the selected group.
#include "../lists/listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/frame/pagefactory.h"
#include "source/lists/customviewstockui.h"
#include "source/market/gamecentermarket.h"
#include "source/market/stringpreset.h"
#include "source/overview/newhighlowlistui.h"
#include "source/overview/overviewpages.h"
#include "source/overview/risefallui.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Every group of both sides lies inside the strip, whole: the strip does not
// scroll, so a group past its right edge shows a cut caption (or none) and
// takes no press there.
void ExpectGroupsInsideTheStrip(CustomPageFrameUI& page)
{
    const Control* strip = page.GetGroupPanel();
    ASSERT_NE(strip, nullptr);
    for (int side = 0; side < 2; ++side) {
        page.SelectType(page.GetTypeButton(side));
        page.LayoutGroups();
        ASSERT_FALSE(page.GetGroups().empty()) << side;
        for (const auto& group : page.GetGroups()) {
            EXPECT_GE(group->x, 0) << group->key;
            EXPECT_LE(group->x + group->width, strip->Width) << group->key << " of " << page.GetGroups().size();
        }
    }
}

// The chosen group stands out on the strip: the template button the strip
// paints each group with (Down for the selected one only) draws a Down
// caption in a colour of its own; a flat button without one looks the same
// either way.
void ExpectTheChosenGroupMarked(CustomPageFrameUI& page)
{
    const Button* button = page.GetGroupButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->UseDownFont);
    EXPECT_NE(button->DownFont.textColor.ToRGBA32(), button->Font.textColor.ToRGBA32());
}

template <class Page>
class GroupPageTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        codes = AddStocks(120);
        page = new Page;
        ASSERT_TRUE(page->Open(false));
    }

    void FillSchool(size_t count, size_t from = 0)
    {
        school->hlList.Clear();
        for (size_t i = 0; i < count; ++i) {
            auto* item = new SchoolStomp::StockItem;
            item->stockNo = codes[(from + i) % codes.size()];
            school->hlList.Append(item);
        }
    }
    void AddBucket(const std::string& key, size_t count, size_t from = 0)
    {
        auto* bucket = new GameCenter::UpDown;
        bucket->key = key;
        for (size_t i = 0; i < count; ++i)
            bucket->symbols.push_back(codes[(from + i) % codes.size()]);
        center->UpDownList().Append(bucket);
    }
    bool Fire(int id, int value = 0, intptr_t data = 0)
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        event.data = data;
        bool handled = false;
        page->OnEvent(event, &handled);
        return handled;
    }
    Names Keys() const
    {
        Names keys;
        for (const auto& group : page->GetGroups())
            keys.push_back(group->key);
        return keys;
    }
    std::string Selected() const { return page->GetSelectedGroup() ? page->GetSelectedGroup()->key : "(none)"; }
    Names Symbols() const { return page->GetSelectedGroup() ? page->GetSelectedGroup()->symbols : Names(); }
    Names Listed()
    {
        Names out;
        if (CustomViewStockUI* list = page->GetListView())
            for (const auto& row : list->GetRows())
                out.push_back(row->code);
        return out;
    }
    Names Slice(size_t from, size_t count) const
    {
        return Names(codes.begin() + static_cast<std::ptrdiff_t>(from),
                     codes.begin() + static_cast<std::ptrdiff_t>(from + count));
    }

    std::vector<std::string> codes;
    Page* page = nullptr;
};

using NewHighLowTest = GroupPageTest<NewHighLowListUI>;
using RiseFallTest = GroupPageTest<RiseFallUI>;

TEST_F(NewHighLowTest, BothLayoutsHoldEveryBoundWidget)
{
    for (const char* file : {"newhighlowlistui.xml", "risefallui.xml"}) {
        CustomPageFrameUI* frame = page;
        RiseFallUI* other = nullptr;
        if (std::string(file) == "risefallui.xml") {
            other = new RiseFallUI;
            ASSERT_TRUE(other->Open(false));
            frame = other;
        }
        EXPECT_EQ(frame->GetLayoutFile(), file);
        for (const char* name : {"TopPanel", "BackButton", "GroupPanel", "FilterButton"})
            EXPECT_NE(Named(frame, name), nullptr) << file << " " << name;
        EXPECT_NE(frame->GetGroupButton(), nullptr) << file;
        EXPECT_NE(frame->GetTypeButton(0), nullptr) << file;
        EXPECT_NE(frame->GetTypeButton(1), nullptr) << file;
    }
    RegisterOverviewPages();
    EXPECT_TRUE(PageFactory::IsRegistered("NewHighLowListUI"));
    EXPECT_TRUE(PageFactory::IsRegistered("RiseFallUI"));
    for (const char* name : {"NewHighLowListUI", "RiseFallUI", "NewsUI", "TopLegalUI"})
        PageFactory::Register(name, nullptr);
}

TEST_F(NewHighLowTest, GroupsOfEachSideAndChoosingById)
{
    page->SetVisible(true);
    EXPECT_EQ(Keys(), (Names{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(Selected(), "0");
    EXPECT_EQ(page->GetGroups()[1]->caption, StringPreset::GetString(801));

    struct Case {
        int id;
        int side;
        std::string selected;
    };
    const std::vector<Case> cases = {
        {5, 1, "5"}, {0, 0, "0"}, {9, 1, "9"}, {3, 0, "3"},
        // Outside the tables: nothing changes (side 0, group "3" stay).
        {10, 0, "3"}, {11, 0, "3"}, {12, 0, "3"}, {-1, 0, "3"},
    };
    for (const Case& c : cases) {
        page->SelectGroupById(c.id);
        EXPECT_EQ(page->GetSide(), c.side) << c.id;
        EXPECT_EQ(Selected(), c.selected) << c.id;
    }

    // The other side's button: its groups, its first group, a request soon.
    page->Update(1.0f);
    page->SelectType(page->GetTypeButton(1));
    EXPECT_EQ(Keys(), (Names{"5", "6", "7", "8", "9"}));
    EXPECT_EQ(Selected(), "5");
    EXPECT_FLOAT_EQ(page->GetCountdown(), NewHighLowListUI::kSwitchRequestSeconds);
}

// Every group of both sides is named on its button, each apart from the
// others: none reads the data service's placeholder "--" (string 806, where
// the run of captions would put the 20-day lows).
TEST_F(NewHighLowTest, EveryGroupIsNamedOnItsButton)
{
    page->SetVisible(true);
    const std::string placeholder = StringPreset::GetString(806);
    ASSERT_EQ(placeholder, "--");
    std::vector<std::string> captions;
    for (int side = 0; side < 2; ++side) {
        page->SelectType(page->GetTypeButton(side));
        for (const auto& group : page->GetGroups()) {
            EXPECT_FALSE(group->caption.empty()) << group->key;
            EXPECT_NE(group->caption, placeholder) << group->key;
            EXPECT_EQ(std::count(captions.begin(), captions.end(), group->caption), 0) << group->caption;
            captions.push_back(group->caption);
        }
    }
    EXPECT_EQ(captions.size(), 10u);
    // The lows' second group mirrors the highs' second: the 20-day lows.
    EXPECT_EQ(captions[6], StringPreset::GetString(810));
}

TEST_F(NewHighLowTest, TheCountdownAsksAfterShowingThenEveryTwoMinutes)
{
    page->SetVisible(true);
    EXPECT_FLOAT_EQ(page->GetCountdown(), 0.1f);
    page->Update(0.05f);
    EXPECT_NEAR(page->GetCountdown(), 0.05f, 1e-6f);
    page->Update(0.06f);
    EXPECT_FLOAT_EQ(page->GetCountdown(), 120.0f);
    page->Update(119.0f);
    EXPECT_NEAR(page->GetCountdown(), 1.0f, 1e-4f);
    page->Update(1.0f);
    EXPECT_FLOAT_EQ(page->GetCountdown(), 120.0f);
    // Choosing the selected group again asks nothing sooner.
    page->SelectGroup(page->GetSelectedGroup());
    EXPECT_FLOAT_EQ(page->GetCountdown(), 120.0f);
    page->SelectGroup(page->GetGroups()[2].Get());
    EXPECT_FLOAT_EQ(page->GetCountdown(), 0.01f);
}

TEST_F(NewHighLowTest, OnlyTheSelectedTypesReplyFillsTheGroupFiftyAtMost)
{
    page->SetVisible(true);
    page->SelectGroupById(2);
    FillSchool(60);
    struct Case {
        int code;
        intptr_t type;
        Names expected;
    };
    const std::vector<Case> cases = {
        {0, 3, {}},                 // another type's list
        {500, 2, {}},               // a failed reply
        {0, 2, Slice(0, 50)},       // the group's own: the first 50
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Fire(SchoolStomp::kMsgHL, c.code, c.type));
        EXPECT_EQ(Symbols(), c.expected) << c.code << " " << c.type;
    }
    EXPECT_EQ(Listed(), Slice(0, 50));
    // A later reply of another type leaves the page as it was.
    FillSchool(3, 70);
    EXPECT_TRUE(Fire(SchoolStomp::kMsgHL, 0, 7));
    EXPECT_EQ(Symbols(), Slice(0, 50));
    // A huge list still shows 50.
    FillSchool(10000);
    EXPECT_TRUE(Fire(SchoolStomp::kMsgHL, 0, 2));
    EXPECT_EQ(Symbols().size(), 50u);
    // Hidden, nothing is taken.
    page->SetVisible(false);
    EXPECT_FALSE(Fire(SchoolStomp::kMsgHL, 0, 2));
}

TEST_F(RiseFallTest, GroupsOfEachSideAndChoosingByName)
{
    page->SetVisible(true);
    EXPECT_EQ(Keys(), (Names{"up10", "up8", "up6", "up4", "up2", "up1", "up0"}));
    EXPECT_EQ(page->GetGroups()[0]->caption, StringPreset::GetString(871));
    struct Case {
        std::string key;
        int side;
        std::string selected;
    };
    const std::vector<Case> cases = {
        {"down2", 1, "down2"}, {"up10", 0, "up10"}, {"down10", 1, "down10"}, {"up0", 0, "up0"},
        {"", 0, "up0"},        {"up3", 0, "up0"},   {"Down2", 0, "up0"},
    };
    for (const Case& c : cases) {
        page->SelectGroupByName(c.key);
        EXPECT_EQ(page->GetSide(), c.side) << c.key;
        EXPECT_EQ(Selected(), c.selected) << c.key;
    }
    page->SelectType(page->GetTypeButton(1));
    EXPECT_EQ(Keys(), (Names{"down10", "down8", "down6", "down4", "down2", "down1", "down0"}));
}

TEST_F(RiseFallTest, EveryGroupOfBothSidesFitsTheStripAndTheChosenOneIsMarked)
{
    page->SetVisible(true);
    ExpectGroupsInsideTheStrip(*page);
    ExpectTheChosenGroupMarked(*page);
}

TEST_F(NewHighLowTest, EveryGroupOfBothSidesFitsTheStripAndTheChosenOneIsMarked)
{
    page->SetVisible(true);
    ExpectGroupsInsideTheStrip(*page);
    ExpectTheChosenGroupMarked(*page);
}

TEST_F(RiseFallTest, EverySelectionFillsFromTheBucketOrTheSchoolList)
{
    AddBucket("down2", 70, 10);
    AddBucket("up4", 3, 100);
    FillSchool(55, 5);
    page->SetVisible(true);
    EXPECT_EQ(Selected(), "up10");
    EXPECT_EQ(Symbols(), Slice(5, 50));
    page->SelectGroupByName("down2");
    EXPECT_EQ(Symbols(), Slice(10, 50));
    EXPECT_EQ(Listed(), Slice(10, 50));
    page->SelectGroupByName("up4");
    EXPECT_EQ(Symbols(), Slice(100, 3));
    // A bucket the service does not hold leaves the group as it was.
    page->SelectGroupByName("up8");
    EXPECT_TRUE(Symbols().empty());

    // Replies of either kind refill whatever their data; failures change nothing.
    page->SelectGroupByName("up4");
    center->UpDownList().FindByKey("up4")->symbols = Slice(0, 2);
    EXPECT_TRUE(Fire(GameCenter::kMsgUpDownList, 500));
    EXPECT_EQ(Symbols(), Slice(100, 3));
    EXPECT_TRUE(Fire(SchoolStomp::kMsgHL, 0, 3));
    EXPECT_EQ(Symbols(), Slice(0, 2));
    center->UpDownList().FindByKey("up4")->symbols = Slice(20, 4);
    EXPECT_TRUE(Fire(GameCenter::kMsgUpDownList, 0));
    EXPECT_EQ(Symbols(), Slice(20, 4));
    page->SetVisible(false);
    EXPECT_FALSE(Fire(GameCenter::kMsgUpDownList, 0));
}

} // namespace
