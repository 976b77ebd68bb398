// The watch-list group editor over the signed-in window at the window sizes
// that matter, on the program's layouts: its title and buttons read in full.
#include "support/windowtexts.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/lists/customstockframeui.h"
#include "source/lists/groupeditui.h"

#include <set>

namespace {

// Adds no state of its own; the alias gives these tests their own suite name on top of the window
// fixture, whose helpers open, draw and close the window.
class GroupEditFitTest : public WindowTextsTest {};

TEST_F(GroupEditFitTest, TheEditorsCaptionsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        // A fatal assertion inside OpenWindow returns from that helper alone, so the test has to
        // stop itself before it uses a window that did not open.
        if (HasFatalFailure())
            return;
        auto* page = ShowMenuPage<CustomStockFrameUI>(0, "CustomStockFrameUI");
        ASSERT_NE(page, nullptr);
        page->OnEditClick(nullptr);
        Frames(2);
        GroupEditUI* editor = page->GetEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->IsVisible());
        // The captions of the editor's own labels and buttons.
        std::set<std::string> captions;
        // The captions are read from the live controls rather than listed here, so the check
        // follows the layout. An object without a control gives a null pointer, which both casts
        // turn into no match.
        const YRProject& project = editor->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            const YRObject* object = project.GetObject(i);
            const Control* control = object ? object->GetControl() : nullptr;
            if (const auto* button = dynamic_cast<const Button*>(control))
                captions.insert(button->Caption);
            else if (const auto* label = dynamic_cast<const Label*>(control))
                captions.insert(label->Caption);
        }
        // Controls without a caption leave an empty string in the set; it would otherwise match
        // empty drawn texts.
        captions.erase("");
        ASSERT_TRUE(captions.count("新增群組"));
        context->RequestFrame();
        std::vector<ShapeDisplay::DrawnText> texts = DrawnTexts();
        if (size.width == 1536)
            Picture("groupeditfit");
        // Counts drawn texts, not distinct captions: one caption drawn twice adds two.
        int seen = 0;
        for (const auto& t : texts)
            seen += captions.count(t.text) ? 1 : 0;
        EXPECT_GE(seen, 4) << "the title and the buttons are drawn";
        // The predicate narrows the fault search to the editor's captions, leaving out other texts
        // drawn in the same window. Each fault is a non-fatal failure, so one run reports them
        // together.
        for (const std::string& fault :
             TextFaults(texts, [&captions](const std::string& s) { return captions.count(s) > 0; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

}  // namespace
