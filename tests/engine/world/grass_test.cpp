// Grass on the recording device: GRS files, blade shapes, chunks and the
// render switches.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/grassswitch.h"
#include "engine/world/dxgrassvertextank.h"
#include "engine/world/grass.h"
#include "engine/world/grsfile.h"
#include "support/recordingdxdevice.h"

namespace {

std::string GrassPath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/terrain/" + name;
}

// Runs grass against a device that records calls as text, so the tests judge drawing by the call
// log and need no window or pixels.
class GrassTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init(nullptr)); }
    void TearDown() override
    {
        // The drawing switch is static and outlives the test. Left off, it would make Render
        // record nothing in whichever grass test runs next.
        Grass::SetDrawingEnabled(true);
        if (DcCamera::Active())
            DcCamera::Active()->Apply(false);
    }
    RecordingDxDevice device;
};

TEST_F(GrassTest, GrsFilesMustHoldEveryRecord)
{
    // A failed load must leave no blades behind, so the rejected files expect 0 in both GrsFile
    // and the tank. A file with a count of 0 is rejected too, not taken as an empty meadow.
    struct Case {
        const char* name;
        bool ok;
        size_t blades;
    } cases[] = {{"grass_16.grs", true, 16},   {"grass_one.grs", true, 1},   {"grass_count0.grs", false, 0},
                 {"grass_short.grs", false, 0}, {"grass_2e31.grs", false, 0}, {"grass_4e9.grs", false, 0},
                 {"nothere.grs", false, 0}};
    for (const Case& c : cases) {
        GrsFile file;
        EXPECT_EQ(file.Load(GrassPath(c.name)), c.ok) << c.name;
        EXPECT_EQ(file.Matrices.size(), c.blades) << c.name;
        Grass grass;
        EXPECT_EQ(grass.LoadGRS(GrassPath(c.name)), c.ok) << c.name;
        EXPECT_EQ(grass.GetTank()->GetBladeCount(), static_cast<int>(c.blades)) << c.name;
    }
    // The exact size passes; one byte less does not.
    std::ifstream in(GrassPath("grass_one.grs"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 68u);
    GrsFile file;
    EXPECT_TRUE(file.Read(bytes.data(), 68));
    // The same object has just read one blade successfully, so the empty Matrices afterwards show
    // that a failed read also drops earlier contents.
    EXPECT_FALSE(file.Read(bytes.data(), 67));
    EXPECT_EQ(file.Matrices.size(), 0u);
    EXPECT_FALSE(Grass().LoadGRS("a.g")) << "names of 3 characters or fewer";
}

TEST_F(GrassTest, BladeShapesAndChunkSizes)
{
    // The chunk sizes follow from indices, six per quad, not from vertices: 65535 / 6 = 10922,
    // 65535 / 12 = 5461 and 65535 / 18 = 3640, rounded down.
    struct Case {
        int type;
        int vertices;
        int perChunk;
    } cases[] = {{0, 4, 10922}, {1, 8, 5461}, {2, 12, 3640}, {3, 12, 3640}};
    for (const Case& c : cases) {
        Grass grass;
        MarkupNode node("Grass");
        node.AddChild("Type", std::to_string(c.type));
        grass.SerializeProperties(node, false);
        DxGrassVertexTank* tank = grass.GetTank();
        EXPECT_EQ(tank->Shape.Vertices, c.vertices) << c.type;
        EXPECT_EQ(tank->BladesPerChunk(), c.perChunk) << c.type;
        ASSERT_TRUE(grass.LoadGRS(GrassPath("grass_16.grs")));
        // A vertex takes 32 bytes, so 16 blades of type 0 need 16 x 4 x 32 = 2048 bytes.
        EXPECT_EQ(tank->GetVertexBytes(), 16 * c.vertices * 32) << c.type;
    }
    // Type 1: two crossed quads of width 30 around the origin.
    DxGrassVertexTank tank;
    tank.SetType(1);
    std::vector<uint8_t> v;
    tank.BuildBladeVertices(Matrix(), v);
    ASSERT_EQ(v.size(), 8u * 32u);
    // Eight floats make a vertex and the vertices come in top and bottom pairs. So f[9] is the
    // height of vertex 1, f[16] the x of vertex 2 and f[34] the z of vertex 4.
    const float* f = reinterpret_cast<const float*>(v.data());
    EXPECT_FLOAT_EQ(f[0], 15);      // top of point 0
    EXPECT_FLOAT_EQ(f[1], 35);
    EXPECT_FLOAT_EQ(f[8 + 1], 0);   // its bottom
    EXPECT_FLOAT_EQ(f[16], -15);    // top of point 2
    EXPECT_FLOAT_EQ(f[32 + 2], 15); // second quad starts at point 1 (0, 15)
    // An unknown type is stored and keeps the shape.
    tank.SetType(9);
    EXPECT_EQ(tank.Shape.Type, 9);
    EXPECT_EQ(tank.Shape.Vertices, 8);
}

TEST_F(GrassTest, ChunksSplitLargeBladeCounts)
{
    DxGrassVertexTank tank;
    std::vector<Matrix> blades(25000);
    // Element (3, 0) is the x translation, so the blades stand in a row, one unit apart.
    for (size_t i = 0; i < blades.size(); ++i)
        blades[i](3, 0) = static_cast<float>(i);
    tank.AddBlades(blades);
    ASSERT_EQ(tank.GetChunks().size(), 3u);
    EXPECT_EQ(tank.GetChunks()[0].Count, 10922);
    // Two full chunks take 21844 blades and the last holds the remaining 3156.
    EXPECT_EQ(tank.GetChunks()[2].Count, 25000 - 2 * 10922);
    tank.Finalize();
    // Cleared after Finalize, so the log holds the calls of Draw alone.
    device.ClearCalls();
    tank.Draw();
    EXPECT_EQ(tank.GetBladesDrawn(), 25000);
    // 6144 indices a draw at most, whole blades only.
    int triangles = 0;
    for (const std::string& call : device.Calls()) {
        if (call.rfind("DrawIndexedPrimitive", 0) != 0)
            continue;
        // The triangle count is the last word of the recorded call; a change to the log's format
        // breaks this parsing.
        const int count = std::stoi(call.substr(call.rfind(' ') + 1));
        // At six indices a blade, 6144 indices are 1024 blades, so a full chunk of 10922 needs at
        // least 11 draws.
        EXPECT_LE(count * 3, DxGrassVertexTank::kIndexCapacity);
        triangles += count;
    }
    // Two triangles a blade: a different sum means blades were lost or repeated where chunks or
    // draws meet.
    EXPECT_EQ(triangles, 25000 * 2);
}

TEST_F(GrassTest, AlphaTestAndTheGrassSwitch)
{
    Grass grass;
    ASSERT_TRUE(grass.LoadGRS(GrassPath("grass_16.grs")));
    device.ClearCalls();
    grass.Render();
    // AlphaTest was not set here, so 0.5 is its default. The log writes states and functions as
    // numbers.
    EXPECT_TRUE(device.Called("SetAlphaFunc 4 0.5"));
    EXPECT_TRUE(device.Called("SetRenderState 2 1"));
    EXPECT_EQ(grass.GetTank()->GetBladesDrawn(), 16);

    grass.AlphaTest = 0;
    device.ClearCalls();
    grass.Render();
    EXPECT_FALSE(device.Called("SetRenderState 2 1"));
    // The effect bracket leaves depth writes off for the draw.
    bool depthWriteAtDraw = true;
    for (const std::string& call : device.Calls()) {
        if (call.rfind("SetRenderState 1 ", 0) == 0)
            depthWriteAtDraw = call == "SetRenderState 1 1";
        if (call.rfind("DrawIndexedPrimitive", 0) == 0) {
            EXPECT_FALSE(depthWriteAtDraw);
        }
    }

    Grass::SetDrawingEnabled(false);
    device.ClearCalls();
    grass.Render();
    EXPECT_TRUE(device.Calls().empty()) << "switched off around the water surface";
    // The switch the scene flips around the water is the same one.
    EXPECT_FALSE(GrassSwitch::IsEnabled());
    // Set through one class and read through the other, which also turns drawing back on.
    GrassSwitch::SetEnabled(true);
    EXPECT_TRUE(Grass::IsDrawingEnabled());
}

TEST_F(GrassTest, CloneWithAFileSharesTheTank)
{
    Grass grass;
    ASSERT_TRUE(grass.LoadGRS(GrassPath("grass_16.grs")));
    PxObject* copy = grass.Clone();
    // Blades added through either object would show in both. The clone is the test's to release,
    // and the original still holds the tank afterwards.
    EXPECT_EQ(static_cast<Grass*>(copy)->GetTank(), grass.GetTank());
    copy->Release();
    Grass empty;
    PxObject* other = empty.Clone();
    EXPECT_NE(static_cast<Grass*>(other)->GetTank(), empty.GetTank());
    other->Release();
}

}  // namespace
