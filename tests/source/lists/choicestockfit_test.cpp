// The stock-picking page in the signed-in window at the window sizes that
// matter, on the program's layouts: the row of its twenty selections reads in
// full without a button over another, and choosing each of them keeps it so.
#include "support/windowtexts.h"

#include "Vexo/widgets/button.h"
#include "source/lists/bondlistui.h"
#include "source/lists/choicestockframeui.h"

#include <set>

namespace {

class ChoiceStockFitTest : public WindowTextsTest {
protected:
    ChoiceStockFrameUI* ShowChoice() { return ShowMenuPage<ChoiceStockFrameUI>(3, "ChoiceStockFrameUI"); }
    static std::vector<std::string> ButtonNames()
    {
        std::vector<std::string> names;
        for (int n = 1; n <= ChoiceStockFrameUI::kPages; ++n)
            names.push_back("PageButton" + std::to_string(n));
        return names;
    }
};

TEST_F(ChoiceStockFitTest, EverySelectionReadsInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        ChoiceStockFrameUI* page = ShowChoice();
        ASSERT_NE(page, nullptr);
        std::set<std::string> captions;
        std::vector<Button*> buttons;
        for (const std::string& name : ButtonNames()) {
            auto* button = dynamic_cast<Button*>(page->GetWidget(name.c_str()));
            ASSERT_NE(button, nullptr) << name;
            captions.insert(button->Caption);
            buttons.push_back(button);
        }
        for (const std::string& fault : OverlappingControls(*page, ButtonNames()))
            ADD_FAILURE() << fault;
        for (size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(buttons[i]->Caption);
            ASSERT_TRUE(buttons[i]->handlers.onMouseUp);
            buttons[i]->handlers.onMouseUp(buttons[i], 0, 1, 1);
            Frames(2);
            EXPECT_TRUE(buttons[i]->Down);
            // The last selection is the bond list in place of the stock frame.
            const bool bonds = i + 1 == buttons.size();
            EXPECT_EQ(page->GetPageFrame()->IsVisible(), !bonds);
            EXPECT_EQ(page->GetBondList()->IsVisible(), bonds);
            // The stock frame below has page buttons of its own.
            std::vector<ShapeDisplay::DrawnText> texts;
            for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
                const int x = (t.box.left + t.box.right) / 2, y = (t.box.top + t.box.bottom) / 2;
                for (const Button* b : buttons)
                    if (x >= b->Left && x < b->Left + b->Width && y >= b->Top && y < b->Top + b->Height) {
                        texts.push_back(t);
                        break;
                    }
            }
            if (size.width == 1536)
                Picture("choicestockfit-" + std::to_string(i + 1));
            for (const std::string& fault :
                 TextFaults(texts, [&captions](const std::string& s) { return captions.count(s) > 0; }))
                ADD_FAILURE() << fault;
        }
        CloseWindow();
    }
}

}  // namespace
