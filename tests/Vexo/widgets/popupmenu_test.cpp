/*
 * Checks a popup menu's sizing, row picking, painting and placement on a recording display.
 * MakeMenu builds a menu of three rows whose handlers write into the fixture's changes and clicks.
 * OnMouseMove takes coordinates relative to the menu and sets the hot row; OnClick then copies
 * that row into ItemIndex and hides the menu, while OnExit hides it and leaves ItemIndex alone.
 * Update and Paint both correct a hot row that no longer applies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/popupmenu.h"
#include "propertynames.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;

// Menus on the recording display; text cells are 10 x 14 pixels.
class PopupMenuTest : public WidgetTest {
protected:
    // These cells differ from the 10-pixel rows of MakeMenu, so a measured height of 14 cannot be
    // mistaken for the preset one.
    PopupMenuTest() : WidgetTest(10, 14) {}

    // Three 10-pixel rows at (left, top), not auto-sized, reporting choices.
    RefPtr<PopupMenu> MakeMenu(int left, int top)
    {
        auto menu = MakeWidget<PopupMenu>(left, top, 80, 40);
        // With AutoSize on, Update would measure the font and replace both the 10-pixel rows and
        // the 80 x 40 size: 3 rows of 10 and a margin of 5 above and below.
        menu->AutoSize = false;
        menu->Items.SetText("Buy\nSell\nCancel", true);
        menu->handlers.listener = this;
        menu->handlers.onChange = [this](Control* sender) {
            // Reading ItemIndex inside the handler also checks that the menu has stored the new
            // choice before it reports it.
            changes.push_back(static_cast<PopupMenu*>(sender)->ItemIndex);
        };
        menu->handlers.onClick = [this](Control*) { ++clicks; };
        return menu;
    }

    std::vector<int> changes;
    int clicks = 0;
};

TEST_F(PopupMenuTest, AutoSizeFitsTheItems)
{
    auto menu = MakeWidget<PopupMenu>(0, 0, 1, 1);
    // 40, 60 and 50 pixels wide, 14 high: half a row of margin all round.
    menu->Items.SetText("abcd\nabcdef\nabcde", true);
    menu->Update();
    EXPECT_EQ(menu->ItemHeight, 14);
    // The margin is 7 pixels on each side: the widest item gives 60 + 14 = 74, and three rows give
    // 3 x 14 + 14 = 56. Without items only the 14 remain.
    EXPECT_EQ(menu->Width, 74);
    EXPECT_EQ(menu->Height, 56);

    menu->Items.Clear();
    menu->Update();
    EXPECT_EQ(menu->Width, 14);
    EXPECT_EQ(menu->Height, 14);

    // Without AutoSize nothing is measured.
    auto fixed = MakeMenu(0, 0);
    fixed->Update();
    EXPECT_EQ(fixed->ItemHeight, 10);
    EXPECT_EQ(fixed->Width, 80);
}

TEST_F(PopupMenuTest, AClickChoosesTheRowUnderThePointerAndHides)
{
    // Rows span 5-15, 15-25, 25-35; the margin below runs to 40.
    struct Case {
        int y;
        int hot;
    };
    const Case cases[] = {{0, 0}, {4, 0}, {14, 0}, {15, 1}, {24, 1}, {25, 2}, {34, 2},
                          {35, -1}, {39, -1}, {200, -1}, {-30, -1}};
    // The margins differ: the top one belongs to row 0, but the bottom one has no row, since (35 -
    // 5) / 10 = 3 is past the last index 2. Clicking there still chooses, with -1 as the result.
    for (const Case& c : cases) {
        auto menu = MakeMenu(50, 60);
        menu->ItemIndex = 1;
        // The handlers of all these menus write into the same members, so each case starts them
        // afresh.
        changes.clear();
        clicks = 0;
        menu->OnMouseMove(10, c.y);
        EXPECT_EQ(menu->GetHotItem(), c.hot) << "y " << c.y;
        menu->OnClick();
        EXPECT_EQ(menu->ItemIndex, c.hot) << "y " << c.y;
        // ItemIndex began at 1, so choosing row 1 changes nothing and is not reported, though
        // onClick still runs. A change to -1 is reported like the others.
        EXPECT_EQ(changes, c.hot == 1 ? std::vector<int>{} : std::vector<int>{c.hot}) << "y " << c.y;
        EXPECT_FALSE(menu->Visible);
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(PopupMenuTest, LeavingHidesWithoutChoosing)
{
    auto menu = MakeMenu(0, 0);
    int exits = 0;
    menu->handlers.onExit = [&](Control*) { ++exits; };
    menu->OnMouseMove(5, 20);
    menu->OnExit();
    EXPECT_FALSE(menu->Visible);
    EXPECT_EQ(menu->ItemIndex, -1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(exits, 1);

    // Through the manager: the pointer moving off hides it.
    ControlManager manager;
    auto shown = MakeMenu(0, 0);
    manager.AddControl(shown.Get());
    manager.PointerMove(10, 20);
    ASSERT_TRUE(shown->IsHovered());
    EXPECT_EQ(shown->GetHotItem(), 1);
    manager.PointerMove(300, 300);
    EXPECT_FALSE(shown->Visible);
    // Hiding alone is not relied on to clear the hot row; it is read after an Update that finds
    // the pointer elsewhere.
    shown->Update();
    EXPECT_EQ(shown->GetHotItem(), -1) << "no hot row while the pointer is elsewhere";
    manager.RemoveControl(shown.Get());
}

TEST_F(PopupMenuTest, PaintHighlightsAndListsTheRows)
{
    auto menu = MakeMenu(50, 60);
    // A transparent background is not filled, so the highlight is the only FillRect recorded.
    menu->Color.a = 0;
    menu->HighlightColor = Color(0, 1, 0, 1);
    menu->OnMouseMove(5, 17);
    menu->Paint();
    const auto fills = display.CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    // y 17 lies in row 1, which starts at 5 + 10 = 15. The highlight spans the whole width of 80,
    // while the texts start 5 pixels in.
    EXPECT_EQ(fills[0].ints, (std::vector<int>{50, 60 + 15, 80, 10}));
    EXPECT_EQ(fills[0].color, Canvas::PackColor(menu->HighlightColor));
    const auto texts = TextOuts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (std::make_pair(std::vector<int>{55, 65}, std::string("Buy"))));
    EXPECT_EQ(texts[2], (std::make_pair(std::vector<int>{55, 85}, std::string("Cancel"))));

    // A hot row beyond the items falls back to the last one.
    menu->Items.SetText("Buy", true);
    display.ClearCalls();
    // The hot row is still 1 when Paint runs with a single item. Paint corrects it before drawing,
    // so the highlight lands on row 0 at 60 + 5.
    menu->Paint();
    EXPECT_EQ(menu->GetHotItem(), 0);
    EXPECT_EQ(display.CallsOf("FillRect").at(0).ints, (std::vector<int>{50, 65, 80, 10}));
    menu->Items.Clear();
    menu->Paint();
    EXPECT_EQ(menu->GetHotItem(), -1);
}

TEST_F(PopupMenuTest, DrawItemHandlerReplacesOnlyTheText)
{
    auto menu = MakeMenu(0, 0);
    menu->OnMouseMove(5, 5);
    std::vector<std::pair<int, ShapeRect>> items;
    menu->handlers.onDrawItem = [&](Control*, int item, const ShapeRect& rect) {
        items.push_back({item, rect});
        return true;
    };
    menu->Paint();
    EXPECT_EQ(display.Count("TextOut"), 0);
    EXPECT_EQ(display.Count("FillRect"), 2) << "background and highlight";
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].first, 1);
    // The handler's rectangle keeps the full width of 80 but starts after the margin, so it runs
    // from 5 to 85. GetItemRect gives the row without that shift.
    EXPECT_EQ(items[1].second, ShapeRect(5, 15, 85, 25));
}

TEST_F(PopupMenuTest, ARowHeightOfZeroHasNoRows)
{
    for (int height : {0, -7}) {
        auto menu = MakeMenu(0, 0);
        menu->ItemHeight = height;
        menu->ItemIndex = 2;
        menu->OnMouseMove(5, 5);
        EXPECT_EQ(menu->GetHotItem(), -1);
        menu->Paint();
        EXPECT_EQ(display.Count("TextOut"), 0);
        menu->OnClick();
        EXPECT_EQ(menu->ItemIndex, -1);
        ShapeRect rect;
        // GetItemRect succeeds because item 0 exists; unlike the hot row, it does not depend on a
        // usable height.
        EXPECT_TRUE(menu->GetItemRect(0, rect));
    }
}

TEST_F(PopupMenuTest, PopupPlacesTheMenuByItsAnchor)
{
    struct Case {
        int anchorLeft, anchorTop, x, y;
        int left, top;
    };
    // 80 x 40: pulled back by 72 and 36 unless that leaves the screen.
    const Case cases[] = {
        {100, 200, 10, 20, 110 - 72, 220 - 36},
        {20, 200, 10, 20, 30, 220 - 36},
        {100, 10, 0, 0, 100 - 72, 10},
        {0, 0, 5, 6, 5, 6},
    };
    // The point is the anchor's corner plus (x, y); the anchor's size plays no part. The pull back
    // is nine tenths of the menu, 72 of 80 and 36 of 40, and each axis decides alone: 30 - 72 is
    // negative, so Left stays 30 while Top still moves.
    for (const Case& c : cases) {
        auto anchor = MakeWidget<Control>(c.anchorLeft, c.anchorTop, 30, 20);
        auto menu = MakeMenu(0, 0);
        menu->Hide();
        menu->Popup(anchor.Get(), c.x, c.y);
        EXPECT_TRUE(menu->Visible);
        EXPECT_EQ(menu->Left, c.left);
        EXPECT_EQ(menu->Top, c.top);
    }
    auto menu = MakeMenu(0, 0);
    // Without an anchor, x and y are taken as they are: 100 - 72 = 28.
    menu->Popup(nullptr, 100, 100);
    EXPECT_EQ(menu->Left, 100 - 72);
}

TEST_F(PopupMenuTest, ItemRectanglesAreAbsolute)
{
    auto menu = MakeMenu(50, 60);
    ShapeRect rect;
    ASSERT_TRUE(menu->GetItemRect(2, rect));
    // Row 2 starts at 5 + 2 x 10 = 25 below the menu's top. Indexes outside the items return
    // false.
    EXPECT_EQ(rect, ShapeRect(50, 60 + 25, 130, 60 + 35));
    EXPECT_FALSE(menu->GetItemRect(3, rect));
    EXPECT_FALSE(menu->GetItemRect(-1, rect));
}

TEST_F(PopupMenuTest, PropertiesRoundTrip)
{
    ControlManager manager;
    YRProject project(&manager);
    auto menu = MakeWidget<PopupMenu>(0, 0, 1, 1);
    YRObject object(&project, menu.Get(), 14, "menu");
    const Strings tail = {"Glyph", "HighlightColor", "Items", "ItemIndex", "ItemHeight", "Font", "AutoSize"};
    // Asking for one name beyond the list would reveal a further property after AutoSize.
    EXPECT_EQ(PropertyNamesFrom(object, "Glyph", tail.size() + 1), tail);

    object.PropertyNamed("Items")->SetText("x\ny");
    object.PropertyNamed("ItemHeight")->SetInt(22);
    object.PropertyNamed("AutoSize")->SetBool(false);
    menu->ApplyProperties(object, "");
    EXPECT_EQ(menu->Items.Count(), 2);
    EXPECT_EQ(menu->ItemHeight, 22);
    EXPECT_FALSE(menu->AutoSize);
}

}  // namespace
