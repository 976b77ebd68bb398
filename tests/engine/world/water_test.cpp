// Water surfaces on the recording device: the grids, the sheets that need
// shader programs, and the reflection map's set-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scene/templatetesting.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/scene/area.h"
#include "engine/world/dxsurfaceplane.h"
#include "engine/world/dxwaterplane.h"
#include "engine/world/pxwatersurface.h"
#include "engine/world/water.h"
#include "engine/world/waterreflectionmap.h"
#include "support/recordingdxdevice.h"

namespace {

// Brings up a recording device for each test, then builds water grids, sheets and surfaces on it
// and compares their indices, logged messages and recorded calls with fixed expectations. The
// surfaces are read from markup, first directly and then through a scene file. The reflection and
// bump map switches are shared by the whole process, so the fixture puts them back after each
// test.
class WaterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init(nullptr)); }
    void TearDown() override
    {
        // Markup with an empty bump name turns this off, and without the reset the tests that
        // follow would start with reflections disabled.
        WaterReflectionMap::SetReflectionEnabled(true);
        WaterReflectionMap::SetBumpMapEnabled(false);
    }
    static std::vector<uint16_t> Indices(DxIndexBuffer* buffer)
    {
        const uint16_t* p = static_cast<const uint16_t*>(buffer->GetSystemCopy());
        // GetSize counts bytes and an index takes two, hence the halving. A missing copy gives an
        // empty list, so a comparison fails instead of reading through null.
        return p ? std::vector<uint16_t>(p, p + buffer->GetSize() / 2) : std::vector<uint16_t>();
    }
    RecordingDxDevice device;
};

TEST_F(WaterTest, GridsSnakeThroughTheirRows)
{
    DxWaterPlane plane;
    EXPECT_FALSE(plane.Create(0, 1));
    ASSERT_TRUE(plane.Create(2, 1));
    EXPECT_EQ(plane.GetVertexCount(), 6);
    EXPECT_EQ(plane.GetIndexCount(), 6);
    // Two columns by one row make 3 * 2 = 6 vertices, 0 to 2 above 3 to 5, and the strip zigzags
    // between both lines.
    EXPECT_EQ(Indices(plane.GetIndexBuffer()), (std::vector<uint16_t>{0, 3, 1, 4, 2, 5}));
    // Creating again replaces the grid. At the turn, 2, 5, 8 lie in one column and 5, 8, 5 repeats
    // a vertex, so the joint covers no area.
    ASSERT_TRUE(plane.Create(2, 2));
    // The second row runs back.
    EXPECT_EQ(Indices(plane.GetIndexBuffer()), (std::vector<uint16_t>{0, 3, 1, 4, 2, 5, 8, 5, 7, 4, 6, 3}));
    // Forgets the calls made while building, so the match below can only come from Render.
    device.ClearCalls();
    plane.Render();
    EXPECT_TRUE(device.Called("DrawIndexedPrimitive 4 0 10"));

    DxSurfacePlane sheet;
    EXPECT_FALSE(sheet.Create(2, 0, 10));
    ASSERT_TRUE(sheet.Create(2, 1, 10));
    EXPECT_EQ(sheet.GetVertexCount(), 6);
    EXPECT_EQ(Indices(sheet.GetIndexBuffer()), (std::vector<uint16_t>{0, 3, 1, 4, 2, 5}));
    EXPECT_EQ(sheet.GetVertexBuffer()->GetSize(), 6 * 24);
}

TEST_F(WaterTest, SheetsAreDroppedWithoutShaderPrograms)
{
    DebugOutput::Capture log;
    MarkupNode node;
    // The first sheet has both bounds and gets as far as its shader; the second lacks the upper
    // one. Losing both still lets the surface load.
    ASSERT_TRUE(node.ParseXml("<WaterSurface><WaterLevel>5</WaterLevel><MapSize>64</MapSize><Bump></Bump>"
                              "<Water><LowerBound>0 0 0</LowerBound><UpperBound>10 0 10</UpperBound></Water>"
                              "<Water><LowerBound>0 0 0</LowerBound></Water>"
                              "</WaterSurface>"));
    PxWaterSurface surface;
    ASSERT_TRUE(surface.SerializeProperties(node, false));
    EXPECT_EQ(surface.GetReflectionMap().WaterLevel, 5);
    EXPECT_EQ(surface.GetReflectionMap().MapSize, 64);
    EXPECT_TRUE(surface.GetWaters().empty());
    EXPECT_TRUE(log.Contains("Failed to create shader!"));
    // An empty bump name switches reflections off for the whole process.
    EXPECT_FALSE(WaterReflectionMap::IsReflectionEnabled());

    Water water;
    MarkupNode noUpper;
    ASSERT_TRUE(noUpper.ParseXml("<Water><LowerBound>0 0 0</LowerBound><GridColumns>2</GridColumns></Water>"));
    // The surface above already logged this message, which would spoil the check for its absence.
    log.Clear();
    EXPECT_FALSE(water.SerializeProperties(noUpper, false));
    EXPECT_FALSE(log.Contains("Failed to create shader!")) << "refused before building";
}

TEST_F(WaterTest, SurfaceWithoutSheetsDrawsNothing)
{
    PxWaterSurface surface;
    Area scene;
    device.ClearCalls();
    surface.RenderWithReflection(&scene);
    EXPECT_TRUE(device.Calls().empty());
    DebugOutput::Capture log;
    EXPECT_FALSE(surface.UpdateReflection(nullptr));
    EXPECT_TRUE(log.Contains("Scene can't be NULL in PxWaterSurface::UpdateReflection()!"));
}

TEST_F(WaterTest, SceneFileKeepsItsWaterSurface)
{
    PrototypeScope prototypes;
    RegisterPrototype(new PxWaterSurface());
    TemplateScope templates;
    std::string path = templates.WriteFile(
        "water.xml", "<WaterSurface><Name>WaterSurface</Name><WaterLevel>3</WaterLevel><Bump></Bump></WaterSurface>");
    Area scene;
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<Area><Templates>" + path + "</Templates></Area>"));
    ASSERT_TRUE(scene.Load(node));
    auto* water = dynamic_cast<PxWaterSurface*>(scene.WaterSurface);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->GetReflectionMap().WaterLevel, 3);
    // The surface hangs on its own pointer and is not counted among the children, so RemoveAll has
    // to clear that pointer as well.
    EXPECT_EQ(scene.GetChildCount(), 0);
    EXPECT_FALSE(water->IsVisible()) << "no sheets without shader programs";
    scene.RemoveAll();
    EXPECT_EQ(scene.WaterSurface, nullptr);
}

}  // namespace
