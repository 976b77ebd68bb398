// The layouts of the watch-list and search dialogs: each loads with its
// screen, every widget the screen binds is there with the type it expects,
// and the row templates stand at the top of their lists.
#include "../frame/screensfixture.h"
#include "support/boundwidgets.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/addgroupui.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/addstockui.h"
#include "source/dialogs/editgroupui.h"
#include "source/dialogs/searchui.h"

#include <functional>

namespace {

using Kind = WidgetKind;

// One screen to open, with what its layout must contain. The layout name also labels the failures
// of its case.
struct LayoutCase {
    const char* layout;
    // Builds the screen only when its case is reached, so each one is created after the screen
    // before it was closed.
    std::function<CustomUI*()> make;
    std::vector<BoundWidget> names;
    // Row templates and the list whose top they sit at.
    std::vector<std::pair<const char*, const char*>> atTop;
};

class WatchListLayoutsTest : public ScreensTest {};

// Runs the same checks over a table of screens, then looks at two properties that presence and
// type alone don't cover. A widget newly bound by one of these screens needs an entry in its names
// to be checked here.
TEST_F(WatchListLayoutsTest, EveryBoundWidgetIsThereWithItsType)
{
    // Two cases name addgroupui.xml because AddGroupUI and EditGroupUI share that layout. The
    // second lists only CodeEdit, as the first already goes through the rest. An empty last list
    // means that the case has no row templates to place.
    const LayoutCase cases[] = {
        {"addgroupui.xml", [] { return new AddGroupUI; },
         {{"BasePanel", Kind::Any}, {"BoardPanel", Kind::Any}, {"CodeEdit", Kind::Edit}, {"MainLabel", Kind::Label},
          {"OkButton", Kind::Button}, {"CancelButton", Kind::Button}},
         {}},
        {"addgroupui.xml", [] { return new EditGroupUI; }, {{"CodeEdit", Kind::Edit}}, {}},
        {"addstockui.xml", [] { return new AddStockUI; },
         {{"BasePanel", Kind::Any}, {"BoardPanel", Kind::Any}, {"ItemListPanel", Kind::Any},
          {"GroupPanel", Kind::Any}, {"FullPanel", Kind::Any}, {"LinePanel", Kind::Any},
          {"TitleLabel", Kind::Label}, {"GroupLabel", Kind::Label}, {"NameEdit", Kind::Edit},
          {"CheckBox", Kind::Button}, {"CancelButton", Kind::Button}, {"OkButton", Kind::Button},
          {"ScrollBar", Kind::ScrollBar}},
         {{"GroupPanel", "ItemListPanel"}, {"GroupLabel", "ItemListPanel"}}},
        {"addstockbatchui.xml", [] { return new AddStockBatchUI; },
         {{"BasePanel", Kind::Any},        {"BoardPanel", Kind::Any},         {"GroupListPanel", Kind::Any},
          {"GroupBoardPanel", Kind::Any},  {"GroupBasePanel", Kind::Any},     {"GroupDelPanel", Kind::Any},
          {"GroupMovePanel", Kind::Any},   {"GroupFullPanel", Kind::Any},     {"DetailButton", Kind::Button},
          {"GroupLinePanel", Kind::Any},   {"GroupNameLabel", Kind::Label},   {"StockListPanel", Kind::Any},
          {"StockBasePanel", Kind::Any},   {"StockNameLabel", Kind::Label},   {"StockDelPanel", Kind::Any},
          {"StockMovePanel", Kind::Any},   {"StockLinePanel", Kind::Any},     {"DownLabel0", Kind::Any},
          {"DownLabel1", Kind::Any},       {"CancelButton", Kind::Button},    {"OkButton", Kind::Button},
          {"AddButton", Kind::Button},     {"NameEdit", Kind::Edit},          {"ScrollBar", Kind::ScrollBar},
          {"ScrollBar1", Kind::ScrollBar}},
         {{"GroupBasePanel", "GroupListPanel"}, {"StockBasePanel", "StockListPanel"}}},
        {"searchui.xml", [] { return new SearchUI; },
         {{"BasePanel", Kind::Any},     {"BoardPanel", Kind::Any},      {"AddPanel", Kind::Any},
          {"DeletePanel", Kind::Any},   {"NameLabel", Kind::Label},     {"StockListPanel", Kind::Any},
          {"LinePanel", Kind::Any},     {"StockEdit", Kind::Edit},      {"SearchListBox", Kind::ListBox},
          {"OkButton", Kind::Button},    {"CancelButton", Kind::Button}, {"ScrollBar", Kind::ScrollBar}},
         {{"NameLabel", "StockListPanel"}}},
    };
    for (const LayoutCase& c : cases) {
        // Adds the layout's name to every failure in this pass, including those raised inside the
        // helper. The two cases on addgroupui.xml print the same name, so there the trace alone
        // doesn't tell which screen failed.
        SCOPED_TRACE(c.layout);
        CustomUI* screen = c.make();
        EXPECT_EQ(screen->GetLayoutFile(), c.layout);
        ASSERT_TRUE(screen->Open(false));
        // A fatal failure inside a helper returns only from the helper. The wrapper ends the test
        // as well, before the code below uses widgets that may not be there.
        ASSERT_NO_FATAL_FAILURE(ExpectBoundWidgets(
            c.names, [screen](const std::string& name) { return LayoutWidget(screen, name); }));
        // Both names of a pair are looked up and used without a null check. That relies on their
        // also standing in the names of the same case, as they do for all the pairs above; keep it
        // so when adding a pair.
        for (const auto& pair : c.atTop) {
            Control* row = screen->GetProject().FindObject(pair.first)->GetControl();
            Control* list = screen->GetProject().FindObject(pair.second)->GetControl();
            // Only the top edges are compared, so a template may be indented from the left of its
            // list. A template placed 10 pixels lower than its list would fail here.
            EXPECT_EQ(row->Top, list->Top) << pair.first;
        }
        // The order matters: the screen is closed first, then the manager gets one update of zero
        // seconds before the next screen is made, so no time passes between cases.
        screen->Close();
        manager->Update(0.0f);
    }
    // The special cases the screens rely on.
    auto* search = new SearchUI;
    // The loop closed the screens it made, so this part opens new ones.
    ASSERT_TRUE(search->Open(false));
    // The cast is used unchecked because the loop has already looked for SearchListBox as a list
    // box.
    auto* list = dynamic_cast<ListBox*>(search->GetProject().FindObject("SearchListBox")->GetControl());
    // The suggestions are a plain list: one column and no header row above the first match.
    EXPECT_EQ(list->GetColumnCount(), 1);
    EXPECT_FALSE(list->ShowHeader);
    auto* batch = new AddStockBatchUI;
    ASSERT_TRUE(batch->Open(false));
    // The group name's label must size itself to its text. The loop would still pass if the layout
    // lost this setting, since it checks only that the label exists and has the right type.
    EXPECT_TRUE(dynamic_cast<Label*>(batch->GetProject().FindObject("GroupNameLabel")->GetControl())->AutoSize);
}

} // namespace
