// The stock pool's screening dialog over the signed-in window at the window
// sizes that matter, on the program's layouts: the dialog lies inside the
// window, and the warning option's text stands in its own cell beside its
// sign, not half a line above it.
#include "support/windowtexts.h"

#include "Vexo/widgets/listbox.h"
#include "source/lists/filterui.h"
#include "source/lists/poolpageframeui.h"

namespace {

class FilterFitTest : public WindowTextsTest {
protected:
    FilterUI* OpenFilter()
    {
        Click(frame->GetMenuButton(6));
        Frames(2);
        MainFrameUI::PageEntry* entry = frame->FindPage("PoolPageFrameUI");
        auto* pool = entry ? dynamic_cast<PoolPageFrameUI*>(entry->page) : nullptr;
        if (!pool)
            return nullptr;
        Control* button = pool->GetWidget("FilterButton");
        if (!button || !button->handlers.onClick)
            return nullptr;
        button->handlers.onClick(button);
        Frames(2);
        FilterUI* filter = pool->GetFilter();
        return filter && filter->IsVisible() ? filter : nullptr;
    }
};

TEST_F(FilterFitTest, TheDialogLiesInTheWindowAndTheWarningTextInItsCell)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        FilterUI* filter = OpenFilter();
        ASSERT_NE(filter, nullptr);
        for (const char* name :
             {"BasePanel", "BgPanel", "LongListBox", "SelectAllButton", "CancelButton", "OkButton"}) {
            const Control* c = filter->GetWidget(name);
            ASSERT_NE(c, nullptr) << name;
            EXPECT_GE(c->Left, 0) << name;
            EXPECT_GE(c->Top, 0) << name;
            EXPECT_LE(c->Left + c->Width, size.width) << name;
            EXPECT_LE(c->Top + c->Height, size.height) << name;
        }
        ListBox* list = filter->GetList(false);
        ASSERT_NE(list, nullptr);
        const int item = FilterUI::ItemOf(13, 2);
        ASSERT_LT(static_cast<size_t>(item), list->Items.size());
        const std::string warning = list->Items[static_cast<size_t>(item)];
        context->RequestFrame();
        int seen = 0;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
            if (t.text != warning)
                continue;
            ++seen;
            // Its cell's clip holds its line: at most the line box's empty
            // rows stand out above it (the list's bottom may cut a last row
            // scrolled half into view below).
            ASSERT_TRUE(t.clipping);
            EXPECT_GE(t.box.top, t.clip.top - t.box.Height() / 5) << "above its cell";
            EXPECT_GE(t.box.left, t.clip.left - 1) << "left of its cell";
            EXPECT_LE(t.box.right, t.clip.right + 1) << "right of its cell";
        }
        EXPECT_EQ(seen, 1);
        CloseWindow();
    }
}

}  // namespace
