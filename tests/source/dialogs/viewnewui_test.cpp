// The new-view dialog on its layout (media/viewnewui.xml): the frame laid
// out around its design panel, the stock match under the edit, the single
// match filling the edit once, and OK handing the number to the wall.
#include "pickerfixture.h"

#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/viewnewui.h"

#include <algorithm>
#include <string>

namespace {

class ViewNewTest : public PickerFixture {
protected:
    void SetUp() override
    {
        PickerFixture::SetUp();
        wall = dynamic_cast<WallStub*>(OpenParent(true));
        dialog = OpenChild<ViewNewUI>(wall);
    }

    void Type(const std::string& text) { dialog->GetEdit()->SetText(text); }
    ListBox* Drop() { return dialog->GetList(); }
    Control* Part(const char* name) { return Named(dialog, name); }

    // Every rule of the frame, checked on the controls as they stand.
    void ExpectFrame()
    {
        Control* b = Part("BgPanel");
        Control* p[7];
        for (int i = 0; i < 7; ++i)
            p[i] = dialog->GetFramePiece(i);
        const int m = p[0]->Left - b->Left;
        EXPECT_GT(m, 0);
        EXPECT_EQ(p[1]->Left, b->Left + b->Width - p[1]->Width - m);
        EXPECT_EQ(p[4]->Left, p[1]->Left);
        for (int i : {2, 5})
            EXPECT_EQ(p[i]->Width, p[1]->Left - p[i]->Left + m) << i;
        for (int i : {3, 4, 5})
            EXPECT_EQ(p[i]->Top, b->Top + b->Height - p[3]->Height - m) << i;
        EXPECT_EQ(p[6]->Height, p[5]->Top - p[6]->Top + m);
        EXPECT_EQ(p[6]->Width, b->Left + b->Width - p[6]->Left - m);
        Control* t = Part("TitleLabel");
        Control* e = Part("StockEdit");
        Control* k = Part("OkButton");
        EXPECT_EQ(t->Left, b->Left + (b->Width - t->Width) / 2);
        EXPECT_EQ(e->Left, t->Left);
        EXPECT_EQ(k->Left, b->Left + (b->Width - k->Width) / 2);
        EXPECT_EQ(t->Top, b->Top + (b->Height - 3 * t->Height - e->Height - k->Height) / 2);
        EXPECT_EQ(e->Top, t->Top + 2 * t->Height);
        EXPECT_EQ(k->Top, e->Top + e->Height + t->Height);
        EXPECT_EQ(Drop()->Left, e->Left);
        EXPECT_EQ(Drop()->Top, e->Top + e->Height);
        EXPECT_EQ(Drop()->GetVScrollBar()->PageSize, Drop()->Height);
    }

    WallStub* wall = nullptr;
    ViewNewUI* dialog = nullptr;
};

TEST_F(ViewNewTest, TheFrameFollowsItsRulesAtTheScaleOfTheOtherScreensInTheMiddleOfTheWindow)
{
    EXPECT_EQ(dialog->GetDesignSize(), Point(640, 400));
    // Without a window context the screens' scale is 1: the dialog keeps its
    // design size in any window it fits, and shrinks only into a smaller one.
    for (Point size : {Point(1280, 720), Point(1920, 1080), Point(320, 200), Point(640, 400)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        manager->SetScreenSize(size.x, size.y);
        ExpectFrame();
        Control* b = Part("BgPanel");
        EXPECT_EQ(b->Width, std::min(640, size.x));
        EXPECT_EQ(b->Height, std::min(400, size.y));
        EXPECT_NEAR(b->Left + b->Width / 2, size.x / 2, 1);
        EXPECT_NEAR(b->Top + b->Height / 2, size.y / 2, 1);
    }
    manager->SetScreenSize(1280, 720);
    EXPECT_EQ(Part("BgPanel")->Width, 640);
    dialog->ShowModal(true);
    EXPECT_EQ(dialog->GetClientSize(), Point(Part("BgPanel")->Width, Part("BgPanel")->Height));
}

TEST_F(ViewNewTest, ADropDownAboveTheWindowIsPinnedToTheTop)
{
    // An OK button taller than the panel pushes the block above the window;
    // the list, pinned to the top, then has no room at all (never a
    // negative height).
    dialog->GetProject().FindObject("OkButton")->PropertyNamed("Height")->SetInt(1000);
    manager->SetScreenSize(640, 400);
    Control* e = Part("StockEdit");
    EXPECT_LT(e->Top + e->Height, 0);
    EXPECT_EQ(Drop()->Top, 0);
    EXPECT_EQ(Drop()->Height, 0);
    EXPECT_EQ(Drop()->GetVScrollBar()->PageSize, 0);
}

TEST_F(ViewNewTest, TypingListsMatchesAndASingleOneFillsTheEdit)
{
    dialog->ShowModal(true);
    struct Case {
        const char* text;
        std::vector<std::string> rows;
        bool shown;
        const char* edit;
    } cases[] = {
        {"23", {"2330 晶元電", "2317 鴻精密", "2303 聯華電"}, true, "23"},
        {"2330", {"2330 晶元電"}, false, "2330 晶元電"},
        {"聯", {"2303 聯華電", "2454 聯發電"}, true, "聯"},
        {"華電", {"2303 聯華電"}, false, "2303 聯華電"},
        {"9999", {}, true, "9999"},
        {"zz", {}, true, "zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(c.text);
        // The fill does not search again: the single row stays listed.
        EXPECT_EQ(Drop()->Items, c.rows);
        EXPECT_EQ(Drop()->Visible, c.shown);
        // The open drop-down covers where OK stands: OK steps aside meanwhile.
        EXPECT_EQ(Part("OkButton")->Visible, !c.shown);
        EXPECT_EQ(Drop()->RowIndex, -1);
        EXPECT_EQ(dialog->GetEdit()->GetText(), c.edit);
    }
    Type("23");
    Type("");
    EXPECT_FALSE(Drop()->Visible);
    // A press on the edit starts over.
    Type("23");
    Control* edit = dialog->GetEdit();
    edit->handlers.onMouseDown(edit, 0, 3, 3);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "");
    EXPECT_FALSE(Drop()->Visible);
    EXPECT_TRUE(Part("OkButton")->Visible);
}

// A row chosen among one text's matches is no row of the next text's: each
// new list of matches starts with none chosen.
TEST_F(ViewNewTest, EachNewListOfMatchesStartsWithNoRowChosen)
{
    dialog->ShowModal(true);
    struct Case {
        const char* first;
        int chosen;
        const char* next;
    } cases[] = {{"23", 2, "聯"}, {"23", 0, "2"}, {"聯", 1, "23"}, {"23", 1, "zz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + std::string(" then ") + c.next);
        Type(c.first);
        ASSERT_GT(Drop()->Items.size(), static_cast<size_t>(c.chosen));
        Drop()->RowIndex = c.chosen;
        Type(c.next);
        EXPECT_TRUE(Drop()->Visible);
        EXPECT_EQ(Drop()->RowIndex, -1);
    }
}

TEST_F(ViewNewTest, AReleasedRowFillsTheEditAndOkHandsOnlyTheNumber)
{
    dialog->ShowModal(true);
    Type("23");
    Drop()->handlers.onMouseUp(Drop(), 0, 5, 5);  // no row selected: nothing
    EXPECT_EQ(dialog->GetEdit()->GetText(), "23");
    EXPECT_TRUE(Drop()->Visible);
    Drop()->RowIndex = 1;
    Drop()->handlers.onMouseUp(Drop(), 0, 5, 5);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "2317 鴻精密");
    EXPECT_FALSE(Drop()->Visible);
    Part("OkButton")->OnClick();
    Part("OkButton")->OnClick();
    Type("9999");
    Part("OkButton")->OnClick();
    Type("");
    Part("OkButton")->OnClick();
    EXPECT_EQ(wall->added, (std::vector<std::string>{"2317", "2317", "9999", ""}));
    EXPECT_TRUE(dialog->IsVisible());
    // A row index past the items is ignored.
    Type("23");
    Drop()->RowIndex = 7;
    Drop()->handlers.onMouseUp(Drop(), 0, 5, 5);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "23");
}

TEST_F(ViewNewTest, WithoutAWallOkDoesNothing)
{
    TestScreen* plain = OpenParent(false);
    auto* orphan = OpenChild<ViewNewUI>(plain);
    orphan->ShowModal(true);
    orphan->GetEdit()->SetText("2330");
    Named(orphan, "OkButton")->OnClick();
    auto* alone = new ViewNewUI;
    ASSERT_TRUE(alone->Open(true));
    alone->GetEdit()->SetText("2330");
    Named(alone, "OkButton")->OnClick();
    EXPECT_TRUE(wall->added.empty());
    EXPECT_TRUE(orphan->IsVisible());
}

TEST_F(ViewNewTest, AThirtyThousandRowTableAndStrayTextsAreTakenInStride)
{
    for (int i = 0; i < 30000; ++i)
        AddStock(1000 + i, std::to_string(100000 + i), "大表" + std::to_string(i), 1 + i % 3);
    dialog->ShowModal(true);
    Type("1");
    EXPECT_GE(Drop()->Items.size(), 30000u);
    EXPECT_EQ(Drop()->Items.back(), "129999 大表29999");
    Type("129999");
    EXPECT_EQ(dialog->GetEdit()->GetText(), "129999 大表29999");
    for (const char* text : {"\xff\xfe", " ", "2330 ", "0", "大表2999"}) {
        Type(text);
        Part("OkButton")->OnClick();
    }
    EXPECT_EQ(wall->added.size(), 5u);
}

} // namespace
