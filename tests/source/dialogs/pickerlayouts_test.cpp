// The layouts of the pickers and the new-view dialog: each loads with its
// screen, every widget the screen binds is there with the type it expects,
// and the placements the screens count on hold.
#include "../frame/screensfixture.h"
#include "support/boundwidgets.h"

#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/dialogs/rowpickui.h"
#include "source/dialogs/timepickui.h"
#include "source/dialogs/viewnewui.h"

#include <functional>

namespace {

using Kind = WidgetKind;

// One row of the table test: the file name the screen must report as its layout, a factory that
// builds a new, unopened screen, and the widgets its layout has to hold. The factory runs inside
// the loop, so each screen is built only when its own turn comes.
struct LayoutCase {
    const char* layout;
    std::function<CustomUI*()> make;
    std::vector<BoundWidget> names;
};

class PickerLayoutsTest : public ScreensTest {
protected:
    // The screen must already be open and the name present in its layout, because the lookup is
    // dereferenced without a check.
    static Control* Find(CustomUI* screen, const std::string& name)
    {
        return screen->GetProject().FindObject(name)->GetControl();
    }
};

TEST_F(PickerLayoutsTest, EveryBoundWidgetIsThereWithItsType)
{
    std::vector<BoundWidget> frame = {{"BgPanel", Kind::Any}, {"MinPanel", Kind::Any},
        {"TitleLabel", Kind::Label}, {"StockListBox", Kind::ListBox}, {"StockEdit", Kind::Edit},
        {"OkButton", Kind::Button}};
    // Adds MainPanel0 to MainPanel6, the same count of seven that the placement test walks through
    // GetFramePiece.
    for (int i = 0; i < 7; ++i)
        frame.push_back({"MainPanel" + std::to_string(i), Kind::BitPanel});
    const LayoutCase cases[] = {
        {"timepickui.xml", [] { return new TimePickUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"CancelButton", Kind::Button},
          {"OkButton", Kind::Button}, {"DateButton", Kind::BitButton}, {"MinusButton0", Kind::Button},
          {"MinusButton1", Kind::Button}, {"PlusButton0", Kind::Button}, {"PlusButton1", Kind::Button},
          {"StartPanel", Kind::Any}, {"EndPanel", Kind::Any}, {"StartListBox", Kind::ListBox},
          {"EndListBox", Kind::ListBox}, {"StartLabel", Kind::Label}, {"EndLabel", Kind::Label},
          {"CurrStartLabel", Kind::Label}, {"CurrEndLabel", Kind::Label}}},
        {"rowpickui.xml", [] { return new RowPickUI; },
         {{"BasePanel", Kind::Any}, {"CancelButton", Kind::Button}, {"OkButton", Kind::Button},
          {"CheckBox0", Kind::CheckBox}, {"CheckBox1", Kind::CheckBox}, {"CheckBox2", Kind::CheckBox},
          {"CheckBox3", Kind::CheckBox}}},
        {"viewnewui.xml", [] { return new ViewNewUI; }, frame},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.layout);
        CustomUI* screen = c.make();
        EXPECT_EQ(screen->GetLayoutFile(), c.layout);
        ASSERT_TRUE(screen->Open(false));
        // A fatal failure inside a helper only leaves the helper, so this wrapper is needed to end
        // the test as well. The lambda holds this turn's screen, so names are looked up in the
        // layout just opened.
        ASSERT_NO_FATAL_FAILURE(ExpectBoundWidgets(
            c.names, [screen](const std::string& name) { return LayoutWidget(screen, name); }));
        // The screen is closed and the manager updated once, with no time passing, before the next
        // case opens its own.
        screen->Close();
        manager->Update(0.0f);
    }
}

TEST_F(PickerLayoutsTest, ThePlacementsTheScreensCountOn)
{
    auto* picker = new TimePickUI;
    ASSERT_TRUE(picker->Open(false));
    Control* day = Find(picker, "DateButton");
    Control* start = Find(picker, "StartPanel");
    Control* end = Find(picker, "EndPanel");
    // The template sits at the start grid's origin, and its size is the unit for the grid
    // measurements below.
    EXPECT_EQ(day->Left, start->Left);
    EXPECT_EQ(day->Top, start->Top);
    EXPECT_FALSE(day->Visible);
    EXPECT_EQ(end->Top, start->Top);
    // With cells 40 wide and a start grid at 100, the end grid may begin at 380 at the earliest,
    // so the two calendars cannot overlap.
    EXPECT_GE(end->Left, start->Left + 7 * day->Width);
    // Six rows of seven days fit each grid.
    EXPECT_GE(start->Width, 7 * day->Width);
    // Six rows are needed in the worst case: a 31-day month starting on Saturday leaves six cells
    // empty and reaches cell 37, past the 35 of five rows.
    EXPECT_GE(start->Height, 6 * day->Height);
    for (const char* name : {"StartListBox", "EndListBox"}) {
        auto* list = dynamic_cast<ListBox*>(Find(picker, name));
        // Sunday comes first, so a Saturday falls in column 6, the last.
        EXPECT_EQ(list->Headers, (std::vector<std::string>{"日", "一", "二", "三", "四", "五", "六"})) << name;
        EXPECT_TRUE(list->ShowHeader) << name;
    }
    for (const char* name : {"CurrStartLabel", "CurrEndLabel"})
        EXPECT_FALSE(Find(picker, name)->Hint.empty()) << name;

    auto* rows = new RowPickUI;
    ASSERT_TRUE(rows->Open(false));
    // Counts the captions that start with 4; each comparison adds 0 or 1, and exactly one box may
    // match.
    int fours = 0;
    for (int i = 0; i < RowPickUI::kBoxCount; ++i) {
        const std::string& caption = rows->GetBox(i)->Caption;
        ASSERT_FALSE(caption.empty());
        EXPECT_TRUE(caption[0] >= '1' && caption[0] <= '9') << caption;
        fours += caption[0] == '4';
    }
    EXPECT_EQ(fours, 1);

    auto* view = new ViewNewUI;
    ASSERT_TRUE(view->Open(false));
    EXPECT_FALSE(view->GetList()->Visible);
    EXPECT_FALSE(view->GetList()->ShowHeader);
    Control* bg = Find(view, "BgPanel");
    // Only the horizontal bounds are checked, and a piece may touch either side of the panel.
    for (int i = 0; i < 7; ++i) {
        Control* piece = view->GetFramePiece(i);
        EXPECT_GE(piece->Left, bg->Left);
        EXPECT_LE(piece->Left + piece->Width, bg->Left + bg->Width);
    }
}

} // namespace
