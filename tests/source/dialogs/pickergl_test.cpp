// The date-range picker drawn by OpenGL ES on an off-screen context: the day
// cells are stamped from the template at their grid places in both
// calendars, days with a bar in the lit face, the others in the dark one.
#include "support/rtcontextfixture.h"

#include "Vexo/display/changemark.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/edit.h"
#include "source/dialogs/timepickui.h"
#include "source/dialogs/viewnewui.h"
#include "source/market/klinebar.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "support/stringtable.h"

#include <cstdlib>
#include <set>
#include <unistd.h>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

struct Rgb {
    int r, g, b;
};
// The faces of media/dialogs/timepick_day*.png and the grid panel's colour.
constexpr Rgb kDay{46, 92, 150};
constexpr Rgb kDayOff{52, 52, 56};
constexpr Rgb kGrid{20, 26, 34};

bool Near(uint32_t pixel, Rgb want)
{
    const int r = int(pixel & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel >> 16 & 0xFF);
    return std::abs(r - want.r) <= 2 && std::abs(g - want.g) <= 2 && std::abs(b - want.b) <= 2;
}

std::string Hex(uint32_t pixel)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", unsigned(pixel & 0xFFFFFF));
    return text;
}

KLineBar Bar(int year, int month, int day)
{
    KLineBar bar;
    char key[32];
    std::snprintf(key, sizeof key, "%04d%02d%02d", year, month, day);
    bar.texts[0] = key;
    std::snprintf(key, sizeof key, "%04d/%02d/%02d", year, month, day);
    bar.texts[4] = key;
    return bar;
}

class PickerGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        ASSERT_TRUE(LoadMediaStrings());
    }
    // A window context of the size; false (the test skipped) without GL.
    bool Start(int width, int height)
    {
        if (!gl.Create(width, height)) {
            skipReason_ = gl.Error();
            return false;
        }
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        return context->Init(width, height, nullptr);
    }
    bool StartPicker()
    {
        if (!Start(kWidth, kHeight))
            return false;
        picker = new TimePickUI;
        return picker->Open(false);
    }
    void TearDown() override
    {
        if (context) {
            context->Shutdown();
            context.Reset();
            MainThreadQueue::DrainAll();
        }
        StringPreset::Table().Clear();
        (void)chdir(cwd_);
    }

    void Show(const std::vector<KLineBar>& bars)
    {
        picker->SetDateRange(bars);
        picker->ShowModal(true);
        for (int i = 0; i < 3; ++i)
            context->Tick();
    }
    // The pixel just inside a cell's top-left corner, clear of its caption.
    uint32_t CellPixel(TimePickUI::Side side, const TimePickUI::DayCell& cell)
    {
        Control* panel = picker->GetPanel(side);
        return gl.ReadPixel(panel->Left + cell.x + 2, panel->Top + cell.y + 2);
    }
    uint32_t GridPixel(TimePickUI::Side side, int column, int row)
    {
        Control* panel = picker->GetPanel(side);
        const TimePickUI::DayCell& any = picker->GetCells(side).front();
        return gl.ReadPixel(panel->Left + column * any.width + 2, panel->Top + row * any.height + 2);
    }
    // Every cell of both sides shows the face of its state.
    void ExpectFaces(const std::set<int>& lit)
    {
        for (TimePickUI::Side side : {TimePickUI::kStart, TimePickUI::kEnd}) {
            for (const TimePickUI::DayCell& cell : picker->GetCells(side)) {
                const uint32_t pixel = CellPixel(side, cell);
                EXPECT_TRUE(Near(pixel, lit.count(cell.day) ? kDay : kDayOff))
                    << "side " << side << " day " << cell.day << ": " << Hex(pixel);
            }
        }
    }

    HeadlessGL gl;
    RefPtr<RTContext> context;
    TimePickUI* picker = nullptr;

    std::string skipReason_ = "no GL context";

private:
    char cwd_[4096] = {};
};

TEST_F(PickerGlTest, ALeapFebruaryShowsItsTwentyNineDaysFromThursdayWithOnlyBarDaysLit)
{
    if (!StartPicker())
        GTEST_SKIP() << skipReason_;
    Show({Bar(2024, 2, 1), Bar(2024, 2, 15), Bar(2024, 2, 29)});
    ASSERT_EQ(picker->GetCells(TimePickUI::kStart).size(), 29u);
    ExpectFaces({1, 15, 29});
    // Before the first day and after the last, the grid shows through.
    EXPECT_TRUE(Near(GridPixel(TimePickUI::kStart, 3, 0), kGrid)) << Hex(GridPixel(TimePickUI::kStart, 3, 0));
    EXPECT_TRUE(Near(GridPixel(TimePickUI::kEnd, 5, 4), kGrid)) << Hex(GridPixel(TimePickUI::kEnd, 5, 4));
    EXPECT_TRUE(Near(GridPixel(TimePickUI::kStart, 4, 4), kDay));  // the 29th
    // The template stays hidden and enabled where the layout put it.
    Control* day = picker->GetProject().FindObject("DateButton")->GetControl();
    EXPECT_FALSE(day->Visible);
    EXPECT_TRUE(day->Enabled);
    EXPECT_EQ(day->Left, picker->GetPanel(TimePickUI::kStart)->Left);
}

TEST_F(PickerGlTest, AJuneStartingOnSaturdayBeginsInTheLastColumnAndSteppingRedraws)
{
    if (!StartPicker())
        GTEST_SKIP() << skipReason_;
    Show({Bar(2024, 6, 1), Bar(2024, 6, 2)});
    EXPECT_TRUE(Near(GridPixel(TimePickUI::kStart, 0, 0), kGrid));
    EXPECT_TRUE(Near(GridPixel(TimePickUI::kStart, 6, 0), kDay));  // the 1st
    EXPECT_TRUE(Near(GridPixel(TimePickUI::kStart, 0, 1), kDay));  // the 2nd
    EXPECT_TRUE(Near(GridPixel(TimePickUI::kStart, 1, 1), kDayOff));
    // The end calendar steps back to May alone: nothing lit there.
    // Called as the button's click calls it; the click's input marks the change.
    picker->OnMinusButton(picker->GetProject().FindObject("MinusButton1")->GetControl());
    ChangeMark::Set();
    context->Tick();
    for (const TimePickUI::DayCell& cell : picker->GetCells(TimePickUI::kEnd))
        EXPECT_TRUE(Near(CellPixel(TimePickUI::kEnd, cell), kDayOff)) << cell.day;
    EXPECT_TRUE(Near(GridPixel(TimePickUI::kStart, 6, 0), kDay));
}

TEST_F(PickerGlTest, TheNewViewFrameIsDrawnWhereItsRulesPutItAt1280x720)
{
    if (!Start(1280, 720))
        GTEST_SKIP() << skipReason_;
    auto* dialog = new ViewNewUI;
    ASSERT_TRUE(dialog->Open(false));
    dialog->ShowModal(true);
    for (int i = 0; i < 3; ++i)
        context->Tick();
    // The faces of media/dialogs/viewnew_frame*.png: the edges and corners,
    // then the middle.
    const Rgb edge{36, 48, 66};
    const Rgb middle{24, 30, 40};
    Control* bg = dialog->GetProject().FindObject("BgPanel")->GetControl();
    for (int i = 0; i < 6; ++i) {
        Control* piece = dialog->GetFramePiece(i);
        const uint32_t pixel = gl.ReadPixel(piece->Left + piece->Width / 2, piece->Top + piece->Height / 2);
        EXPECT_TRUE(Near(pixel, edge)) << i << ": " << Hex(pixel);
    }
    // The right column hugs the panel's right side, the bottom row its bottom.
    Control* right = dialog->GetFramePiece(4);
    const int m = dialog->GetFramePiece(0)->Left - bg->Left;
    EXPECT_TRUE(Near(gl.ReadPixel(bg->Left + bg->Width - m - right->Width / 2, bg->Top + bg->Height - m - right->Height / 2), edge));
    // The middle, left of the title, edit and button.
    Control* edit = dialog->GetEdit();
    const uint32_t inside = gl.ReadPixel((dialog->GetFramePiece(6)->Left + edit->Left) / 2, edit->Top + edit->Height / 2);
    EXPECT_TRUE(Near(inside, middle)) << Hex(inside);
}

} // namespace
