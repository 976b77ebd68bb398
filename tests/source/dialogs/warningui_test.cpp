// The notice dialog on its own layout (media/warningui.xml): the document it
// builds from its lines, the box growing upward to fit (a quarter of its
// width at least, the screen at most, then scrolling), centring, resizing,
// and closing with OK or Escape.
#include "../frame/screensfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "source/dialogs/warningui.h"

namespace {

class WarningTest : public ScreensTest {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests can use notice
    // without checking it again.
    void SetUp() override
    {
        ScreensTest::SetUp();
        notice = new WarningUI;
        ASSERT_TRUE(notice->Open(false));
    }

    Control* Part(const char* name) { return notice->GetWidget(name); }
    // The distance of the viewer below the title strip, as designed.
    static constexpr int kOffset = 80;

    WarningUI* notice = nullptr;
};

TEST_F(WarningTest, NoLinesStillMakeADocumentAndTheSmallestBox)
{
    // An empty list still goes through the same wrapping as text does, so the document keeps its
    // opening and closing centre tags with nothing between them.
    notice->SetHtml({});
    HTMLViewer* viewer = notice->GetViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Document.Lines(), (std::vector<std::string>{"<center>", "</center>"}));
    Control* top = Part("TopPanel");
    Control* bottom = Part("BottomPanel");
    // With no text to make room for, the gap between the strips is at its minimum: a quarter of
    // the strip's width plus the 80 pixels of the viewer's offset.
    EXPECT_EQ(bottom->Top - top->Top, top->Width / 4 + kOffset);
    // The board has to start where the title strip ends and stop where the bottom strip begins,
    // with neither a gap nor an overlap.
    EXPECT_EQ(Part("BoardPanel")->Top, top->Top + top->Height);
    EXPECT_EQ(Part("BoardPanel")->Top + Part("BoardPanel")->Height, bottom->Top);
}

TEST_F(WarningTest, AShortLineIsCentredInAQuarterOfTheWidth)
{
    notice->SetHtml({"Markets close early today."});
    EXPECT_EQ(notice->GetViewer()->Document.Lines(),
              (std::vector<std::string>{"<center>", "Markets close early today.<br>", "</center>"}));
    Control* top = Part("TopPanel");
    Control* viewer = Part("HTMLViewer");
    const int area = top->Width / 4;
    EXPECT_LT(viewer->Height, area);
    EXPECT_GT(viewer->Height, 0);
    // Text shorter than the area is centred within it by splitting the spare height. With an area
    // of 150 and a viewer of 30, the viewer would start 80 + 60 = 140 below the top of the title
    // strip.
    EXPECT_EQ(viewer->Top, top->Top + kOffset + (area - viewer->Height) / 2);
    // The box is centred on the screen.
    notice->ShowModal(true);
    EXPECT_EQ(notice->GetPosition().x, (kWidth - top->Width) / 2);
    EXPECT_EQ(notice->GetClientSize().x, top->Width);
    // The window is as tall as the three stacked parts, measured from the top of the title strip
    // to the lower edge of the bottom strip.
    EXPECT_EQ(notice->GetClientSize().y, Part("BottomPanel")->Top + Part("BottomPanel")->Height - top->Top);
}

TEST_F(WarningTest, TextTallerThanTheScreenIsCappedAndScrolls)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back("line " + std::to_string(i));
    notice->SetHtml(lines);
    Control* base = notice->GetBackgroundControl();
    ASSERT_NE(base, nullptr);
    Control* viewer = Part("HTMLViewer");
    // Once capped, the viewer gets the background's height less the two strips; kOffset plays no
    // part in this limit.
    EXPECT_EQ(viewer->Height, base->Height - Part("TopPanel")->Height - Part("BottomPanel")->Height);
    HTMLViewerVScrollBar* bar = notice->GetViewer()->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    // A maximum above zero means that part of the text lies outside the viewer and can be scrolled
    // to.
    EXPECT_GT(bar->Max, 0);
}

TEST_F(WarningTest, AResizeLaysTheBoxOutAgainFromItsDesignedOffset)
{
    notice->SetHtml({"One line"});
    // The size changes after the text is set, so the box must be laid out again with its lines
    // already in place.
    manager->SetScreenSize(960, 540);
    Control* top = Part("TopPanel");
    Control* viewer = Part("HTMLViewer");
    // The area is the larger of the text's height and the minimum, which is 300 / 4 = 75 at this
    // size.
    const int area = std::max(viewer->Height, top->Width / 4);
    EXPECT_EQ(top->Width, 300);
    // The offset scales with the layout, from 80 to 40, so text no taller than 75 gives a gap of
    // 75 + 40 = 115. An offset taken from the box as last laid out would not give this value.
    const int offset = kOffset / 2;
    EXPECT_EQ(Part("BottomPanel")->Top - top->Top, area + offset);
    notice->ShowModal(true);
    EXPECT_EQ(notice->GetPosition().x, (960 - top->Width) / 2);
}

TEST_F(WarningTest, OkAndEscapeCloseWithResultOne)
{
    // Both passes use the same dialog, so the second also proves that a closed notice can take new
    // text and be shown again.
    for (bool escape : {false, true}) {
        notice->SetHtml({"Notice"});
        notice->ShowModal(true);
        ASSERT_TRUE(notice->IsVisible());
        if (escape) {
            // The back event enters through the manager, which must report it as handled, while
            // the other branch clicks the button directly.
            EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
        } else {
            Part("OkButton")->OnClick();
        }
        EXPECT_FALSE(notice->IsVisible());
        // Both ways of closing give the same result, so a caller can't tell Escape from OK.
        EXPECT_EQ(notice->GetResult(), UI::kResultOk);
    }
}

} // namespace
