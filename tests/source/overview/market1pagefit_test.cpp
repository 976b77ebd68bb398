// The TAIEX overview page in the signed-in window at the window sizes that
// matter, on the program's layouts: every figure of the money-flow,
// margin, institutional and count block has its caption right above it, and
// captions and figures read in full without running into one another.
#include "market1window.h"

#include "Vexo/widgets/label.h"

#include <map>
#include <string>
#include <vector>

namespace {

struct CaptionedFigure {
    const char* figure;   // the label the page fills
    const char* caption;  // the layout's caption over it
    const char* text;     // the caption's text
    const char* value;    // a figure as wide as a market day gives
};

// The widest figures each label meets, all different so that each drawn
// text names its label.
const CaptionedFigure kFigures[] = {
    {"NetFlow1Label", "NetFlow1Caption", "1日資金流向(億)", "-298.41"},
    {"NetFlow3Label", "NetFlow3Caption", "3日資金流向(億)", "-1160.90"},
    {"NetFlow10Label", "NetFlow10Caption", "10日資金流向(億)", "-2241.22"},
    {"FinancingLabel", "FinancingCaption", "融資餘額(億)", "3397.86"},
    {"MarginLabel", "MarginCaption", "融券餘額(張)", "399821"},
    {"CorporateLabel", "CorporateCaption", "法人買賣超(張)", "189235"},
    {"ForeignLabel", "ForeignCaption", "外資", "316.88億"},
    {"TrustLabel", "TrustCaption", "投信", "2664.00萬"},
    {"SelfLabel", "SelfCaption", "自營", "99.99億"},
    {"SumLabel", "SumCaption", "合計", "419.87億"},
    {"CountLabel0", "CountCaption0", "跌停", "1021"},
    {"CountLabel1", "CountCaption1", "新低", "1022"},
    {"CountLabel2", "CountCaption2", "新高", "1023"},
    {"CountLabel3", "CountCaption3", "漲停", "1024"},
};

class Market1PageFitTest : public Market1WindowTest {};

TEST_F(Market1PageFitTest, EveryFigureReadsUnderItsCaptionAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        Market1UI* page = ShowMarket1();
        ASSERT_NE(page, nullptr);
        std::map<std::string, std::string> shownBy;  // drawn text -> label
        for (const CaptionedFigure& f : kFigures) {
            auto* figure = page->Widget<Label>(f.figure);
            auto* caption = page->Widget<Label>(f.caption);
            ASSERT_NE(figure, nullptr) << f.figure;
            ASSERT_NE(caption, nullptr) << f.caption;
            EXPECT_EQ(caption->Caption, f.text);
            figure->Caption = f.value;
            shownBy[f.value] = f.figure;
            shownBy[f.text] = f.caption;
        }
        // The session marks in trading hours and the corporate data's date.
        for (int i = 0; i < 4; ++i) {
            auto* mark = page->Widget<Label>("RealLabel" + std::to_string(i));
            ASSERT_NE(mark, nullptr);
            mark->Caption = mark->Hint;
        }
        auto* update = page->Widget<Label>("UpdateLabel");
        ASSERT_NE(update, nullptr);
        update->Caption = "1211" + update->Hint;
        shownBy[update->Caption] = "UpdateLabel";
        shownBy[page->Widget<Label>("RealLabel0")->Hint] = "RealLabel";
        context->RequestFrame();
        Frames(1);

        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        const Point origin = page->GetPosition();
        std::vector<ShapeDisplay::DrawnText> texts;
        std::map<std::string, ShapeRect> boxes;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
            // The page's own block only: the strips above it show other figures.
            if (t.box.top < origin.y || !shownBy.count(t.text))
                continue;
            texts.push_back(t);
            boxes[t.text] = t.box;
            EXPECT_TRUE(t.box.left >= 0 && t.box.right <= w && t.box.bottom <= h) << "outside the window: " << t.text;
        }
        for (const CaptionedFigure& f : kFigures) {
            SCOPED_TRACE(f.figure);
            ASSERT_TRUE(boxes.count(f.value)) << "figure not drawn";
            ASSERT_TRUE(boxes.count(f.text)) << "caption not drawn";
            const ShapeRect& value = boxes[f.value];
            const ShapeRect& text = boxes[f.text];
            // Right above: the caption ends where the figure begins, give or
            // take a line box's margin, and no further up than a row.
            EXPECT_LE(text.bottom, value.top + value.Height() / 4) << "caption below its figure";
            EXPECT_LE(value.top - text.bottom, value.Height()) << "caption far above its figure";
            // Over it: the centres within a few pixels of each other.
            const int textCentre = (text.left + text.right) / 2;
            const int valueCentre = (value.left + value.right) / 2;
            EXPECT_LE(std::abs(textCentre - valueCentre), 4) << "caption beside another figure";
        }
        for (const std::string& fault :
             TextFaults(texts, [&shownBy](const std::string& s) { return shownBy.count(s) > 0; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

}  // namespace
