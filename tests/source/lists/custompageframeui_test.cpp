// The group page frame base through a small page of its own layout: the
// group strip's places and hit test, press and release, the side buttons,
// the filter applied to the selected group's rows, and the back key.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/lists/custompageframeui.h"

namespace {

class GroupPage : public CustomPageFrameUI {
public:
    explicit GroupPage(std::string layout) : CustomPageFrameUI("GroupPage"), layout_(std::move(layout)) {}
    const char* GetClassName() const override { return "GroupPage"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<GroupPage>(layout_); }
    std::string GetLayoutFile() const override { return layout_; }

    // Groups "g0".. with the symbols given.
    void SetGroups(const std::vector<std::vector<std::string>>& symbols)
    {
        GetGroups().clear();
        for (size_t i = 0; i < symbols.size(); ++i) {
            auto group = RefPtr<GroupInfo>::Adopt(new GroupInfo);
            group->key = "g" + std::to_string(i);
            group->caption = "Group " + std::to_string(i);
            group->symbols = symbols[i];
            GetGroups().push_back(group);
        }
        LayoutGroups();
    }

private:
    std::string layout_;
};

class GroupPageTest : public ListFixture {
protected:
    static constexpr int kLayoutLeft = 100;
    static constexpr int kLayoutTop = 10;

    void SetUp() override
    {
        ListFixture::SetUp();
        const std::string layout =
            Layout("grouppage.xml", {LayoutObject("TopPanel", 0, 0, 1920, 70, 3),
                                     LayoutObject("BackButton", 0, 10, 90, 50, 0),
                                     LayoutObject("GroupPanel", kLayoutLeft, kLayoutTop, 1200, 50, 3),
                                     LayoutObject("GroupButton", kLayoutLeft, kLayoutTop, 100, 45, 0),
                                     LayoutObject("TypeButton0", 1400, 10, 100, 50, 0),
                                     LayoutObject("TypeButton1", 1510, 10, 100, 50, 0),
                                     LayoutObject("FilterButton", 1700, 10, 100, 50, 0)});
        page = new GroupPage(layout);
        ASSERT_TRUE(page->Open(true));
        page->SetVisible(true);
        page->SetGroups({{kListed, kEmerging}, {kEtf}, {kWithBond, kListed}});
        // Where the strip stands once the layout is fitted to the screen.
        stripLeft = page->GetGroupPanel()->Left;
        stripTop = page->GetGroupPanel()->Top;
        stripHeight = page->GetGroupPanel()->Height;
    }

    // A press and a release on the strip, in the strip's parent coordinates.
    void PressAndRelease(int pressX, int releaseX)
    {
        const int y = stripTop + 20;
        Control* strip = page->GetGroupPanel();
        strip->handlers.onMouseDown(strip, 0, pressX - strip->Left, y - strip->Top);
        strip->handlers.onMouseUp(strip, 0, releaseX - strip->Left, y - strip->Top);
    }

    std::vector<std::string> ShownRows()
    {
        std::vector<std::string> codes;
        if (CustomViewStockUI* list = page->GetListView())
            for (const auto& row : list->GetRows())
                if (row->shown)
                    codes.push_back(row->code);
        return codes;
    }

    GroupPage* page = nullptr;
    int stripLeft = 0;
    int stripTop = 0;
    int stripHeight = 0;
};

TEST_F(GroupPageTest, GroupsStandAtTheTemplatesWidthWithATenthOfItsHeightBetween)
{
    const auto& groups = page->GetGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->x, 0);
    EXPECT_EQ(groups[1]->x, 104);  // 45 x 0.1 = 4.5, truncated
    EXPECT_EQ(groups[2]->x, 208);
    for (const auto& group : groups)
        EXPECT_EQ(group->width, 100);
}

TEST_F(GroupPageTest, TheHitTestTakesStrictEdges)
{
    struct Case {
        int x, y;
        int group;  // -1: none
    } cases[] = {
        {stripLeft + 1, stripTop + 1, 0},
        {stripLeft, stripTop + 20, -1},        // left edge of the first group
        {stripLeft + 100, stripTop + 20, -1},  // its right edge
        {stripLeft + 102, stripTop + 20, -1},  // the gap
        {stripLeft + 104, stripTop + 20, -1},  // the second's left edge
        {stripLeft + 105, stripTop + 20, 1},
        {stripLeft + 307, stripTop + 20, 2},
        {stripLeft + 308, stripTop + 20, -1},
        {stripLeft + 50, stripTop, -1},                 // the strip's top edge
        {stripLeft + 50, stripTop + stripHeight, -1},  // its bottom edge
        {stripLeft + 50, stripTop + stripHeight - 1, 0},
        {stripLeft + 900, stripTop + 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        auto* expected = c.group < 0 ? nullptr : page->GetGroups()[static_cast<size_t>(c.group)].Get();
        EXPECT_EQ(page->GroupAt(c.x, c.y), expected);
    }
}

TEST_F(GroupPageTest, OnlyAPressAndReleaseOnTheSameGroupSelectsIt)
{
    PressAndRelease(stripLeft + 50, stripLeft + 150);  // from group 0 to group 1
    EXPECT_EQ(page->GetSelectedGroup(), nullptr);
    EXPECT_EQ(page->GetPressedGroup(), nullptr);
    PressAndRelease(stripLeft + 50, stripLeft + 102);  // released on the gap
    EXPECT_EQ(page->GetSelectedGroup(), nullptr);

    PressAndRelease(stripLeft + 250, stripLeft + 260);
    ASSERT_EQ(page->GetSelectedGroup(), page->GetGroups()[2].Get());
    EXPECT_EQ(page->GetPressedGroup(), nullptr);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{kWithBond, kListed}));

    // Another group replaces the rows; a null group empties the list.
    PressAndRelease(stripLeft + 10, stripLeft + 20);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{kListed, kEmerging}));
    page->SelectGroup(nullptr);
    EXPECT_EQ(page->GetSelectedGroup(), nullptr);
    EXPECT_TRUE(page->GetListView()->GetRows().empty());
    // Applying the filter with no group changes nothing.
    page->ApplyFilter();
    EXPECT_TRUE(page->GetListView()->GetRows().empty());
}

TEST_F(GroupPageTest, TheChildrenOpenOnceHiddenAmongThePagesChildren)
{
    ViewPageframeUI* frame = page->GetPageFrame();
    FilterUI* filter = page->GetFilter();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(frame->GetParent(), page);
    EXPECT_EQ(filter->GetParent(), page);
    EXPECT_FALSE(filter->IsVisible());
    EXPECT_EQ(page->GetPageFrame(), frame);
    EXPECT_EQ(page->GetFilter(), filter);
    EXPECT_TRUE(page->GetGroupButton() && !page->GetGroupButton()->Visible);
}

TEST_F(GroupPageTest, SideButtonsMarkOneSideAndTheFilterUsesIt)
{
    Button* longSide = page->GetTypeButton(0);
    Button* shortSide = page->GetTypeButton(1);
    ASSERT_TRUE(longSide && shortSide);
    // Showing chose the stored side, the long one.
    EXPECT_TRUE(longSide->Down);
    EXPECT_EQ(longSide->Color.a, 1.0f);
    EXPECT_EQ(shortSide->Color.a, 0.0f);

    shortSide->handlers.onClick(shortSide);
    EXPECT_EQ(page->GetSide(), 1);
    EXPECT_TRUE(shortSide->Down);
    EXPECT_FALSE(longSide->Down);
    // Another control marks no side button but leaves the side.
    page->SelectType(page->GetFilterButton());
    EXPECT_EQ(page->GetSide(), 1);
    EXPECT_FALSE(shortSide->Down || longSide->Down);
    shortSide->handlers.onClick(shortSide);

    // The filter button opens the dialog on the chosen side; OK screens the
    // selected group's rows by it.
    page->SelectGroup(page->GetGroups()[0].Get());
    Control* filterButton = page->GetFilterButton();
    filterButton->handlers.onClick(filterButton);
    FilterUI* filter = page->GetFilter();
    ASSERT_TRUE(filter->IsVisible());
    EXPECT_TRUE(filter->IsShortSide());
    filter->ClickCell(FilterUI::ItemOf(0, 1));  // listed market only
    filter->Accept();
    EXPECT_EQ(ShownRows(), std::vector<std::string>{kListed});

    // The long side has no conditions: switching and re-applying shows all.
    longSide->handlers.onClick(longSide);
    page->ApplyFilter();
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{kListed, kEmerging}));

    // Cancel keeps the rows as they are.
    shortSide->handlers.onClick(shortSide);
    page->ApplyFilter();
    filterButton->handlers.onClick(filterButton);
    filter->SelectAll();
    UIEvent back;
    back.id = 1;
    filter->OnEvent(back, nullptr);
    EXPECT_FALSE(filter->IsVisible());
    EXPECT_EQ(ShownRows(), std::vector<std::string>{kListed});
}

TEST_F(GroupPageTest, TheBackKeyIsHandledWithoutAMainFrame)
{
    ASSERT_EQ(MainFrameUI::Current(), nullptr);
    UIEvent back;
    back.id = 1;
    bool handled = false;
    page->OnEvent(back, &handled);
    EXPECT_TRUE(handled);
    page->Relayout();  // keeps its place without a main frame
    EXPECT_EQ(page->GetGroups()[1]->x, 104);
}

} // namespace
