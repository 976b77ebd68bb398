#include <gtest/gtest.h>

#include <memory>

#include "Vexo/ui/controlmanager.h"
#include "glfixture.h"
#include "recordingcontrol.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;

// The widget manager drawing on a real GL display, checked by reading
// pixels back.
class ManagerDrawing : public GlDisplayTest {
protected:
    void SetUp() override
    {
        GlDisplayTest::SetUp();
        if (IsSkipped())
            return;
        ShapeDisplay::SetCurrent(&display);
        manager = std::make_unique<ControlManager>();
    }
    void TearDown() override
    {
        manager.reset();
        ShapeDisplay::SetCurrent(nullptr);
        GlDisplayTest::TearDown();
    }

    std::unique_ptr<ControlManager> manager;
};

TEST_F(ManagerDrawing, PaintsBackToFrontEachClippedToItsRectanglePlusOne)
{
    // Each control fills more than its own rectangle; the clip keeps it to
    // Width + 1 by Height + 1 pixels.
    auto back = RecordingControl::Make("back", nullptr, 10, 10, 20, 20);
    back->SetFill(kRed, 40, 40);
    auto front = RecordingControl::Make("front", nullptr, 20, 20, 10, 10);
    front->SetFill(kGreen, 30, 30);
    auto hidden = RecordingControl::Make("hidden", nullptr, 0, 0, 64, 64);
    hidden->SetFill(kBlue);
    hidden->Visible = false;
    manager->AddControl(back.Get());
    manager->AddControl(front.Get());
    manager->AddControl(hidden.Get());

    manager->DrawAll();

    struct Probe {
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {10, 10, kRed},   {30, 10, kRed},  {31, 10, kBlack}, {10, 30, kRed},    {10, 31, kBlack},
        {19, 19, kRed},   {20, 20, kGreen}, {25, 25, kGreen}, {30, 30, kGreen}, {31, 31, kBlack},
        {31, 25, kBlack}, {25, 31, kBlack}, {9, 9, kBlack},   {50, 50, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;

    // The clip is removed afterwards: a later fill reaches everywhere.
    display.SetColor(kBlue);
    display.FillRect(0, 0, 64, 64);
    EXPECT_EQ(Pixel(63, 63), kBlue);
}

TEST_F(ManagerDrawing, ChildrenAreClippedToTheirOwnRectangle)
{
    auto parent = RecordingControl::Make("parent", nullptr, 0, 0, 40, 40);
    auto child = RecordingControl::Make("child", nullptr, 30, 30, 10, 10);
    child->SetFill(kGreen, 30, 30);
    parent->AddChild(child);
    manager->AddControl(parent.Get());
    manager->DrawAll();
    // A child's clip is its rectangle without the extra pixel.
    EXPECT_EQ(Pixel(39, 39), kGreen);
    EXPECT_EQ(Pixel(40, 40), kBlack);
    EXPECT_EQ(Pixel(40, 35), kBlack);
}

}  // namespace
