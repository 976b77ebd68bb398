// The world file: the checked-in fixtures (written by the fixture generator,
// not by this program), round trips, and damaged files built byte by byte.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/dctexture.h"
#include "engine/device/debugoutput.h"
#include "engine/device/matrix.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/world/dcworld.h"
#include "engine/world/dcworldserializer.h"
#include "support/recordingdxdevice.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the bytes as they lie in memory. Numbers therefore come out in the machine's byte order,
// which has to be little-endian to agree with the sizes spelled out by hand, such as {4, 0, 0, 0}.
void Put(Bytes& out, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
// Joins the parts in order. An empty part adds nothing, which is how optional content such as maps
// or child sectors is left out.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes U8(uint8_t v) { return Bytes{v}; }
Bytes U16(uint16_t v)
{
    Bytes b;
    Put(b, &v, 2);
    return b;
}
Bytes U16s(std::initializer_list<uint16_t> values)
{
    Bytes b;
    for (uint16_t v : values)
        Put(b, &v, 2);
    return b;
}
Bytes F32(std::initializer_list<float> values)
{
    Bytes b;
    for (float f : values)
        Put(b, &f, 4);
    return b;
}
// A string is a 16-bit length and its characters, with no terminator: "1.0" becomes 3, 0 and then
// three characters.
Bytes Str(const std::string& text)
{
    Bytes b = U16(static_cast<uint16_t>(text.size()));
    Put(b, text.data(), text.size());
    return b;
}
// A chunk is a 16-bit id, a 32-bit size and the content. The size counts the content alone, not
// the 6 bytes in front of it. Passing a size of 0 or more writes that number whatever the content
// is, which is how a chunk that lies about its length is made.
Bytes Chunk(uint16_t id, const Bytes& content, int64_t size = -1)
{
    Bytes b = U16(id);
    const uint32_t n = size < 0 ? static_cast<uint32_t>(content.size()) : static_cast<uint32_t>(size);
    Put(b, &n, 4);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}
// The first chunk is spelled out because its size field says 4 while the string takes 5 bytes,
// where Chunk would write 5. The world chunk follows it and is not nested inside.
Bytes File(const Bytes& worldContent)
{
    const std::string version = "1.0";
    return Cat({U16(0x4001), Bytes{4, 0, 0, 0}, Str(version), Chunk(0x4002, worldContent)});
}
// Fourteen floats come first and the map chunks after them, inside the same chunk, so the
// material's size covers its maps.
Bytes Material(const Bytes& maps = {})
{
    return Chunk(0x1006, Cat({F32({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), maps}));
}
// A name, three bytes and six floats. The default floats are the identity with no shift, which
// leaves the texture transform off.
Bytes DiffuseMap(const std::string& name, std::initializer_list<float> transform = {1, 0, 0, 1, 0, 0})
{
    return Chunk(0x1015, Cat({Str(name), U8(1), U8(1), U8(0), F32(transform)}));
}
// The count is taken from the list and so is right here; a set with a false count has to be put
// together by hand with Chunk.
Bytes MaterialSet(const std::vector<Bytes>& materials)
{
    Bytes b = U16(static_cast<uint16_t>(materials.size()));
    for (const Bytes& m : materials)
        b.insert(b.end(), m.begin(), m.end());
    return Chunk(0x1005, b);
}
// Positions only (format flags 0).
Bytes Tank(uint16_t count, uint16_t material = 0)
{
    Bytes b = U16s({count, material});
    // The vertices zigzag between z = 0 and z = 1: three of them are (0, 0, 0), (1, 0, 1) and (2,
    // 0, 0). On one line they would form a triangle without area.
    for (int i = 0; i < count; ++i)
        b = Cat({b, F32({static_cast<float>(i), 0, static_cast<float>(i % 2)})});
    return Chunk(0x4005, b);
}
// The format flags belong to the set and hold for all its tanks. They have to match what Tank
// writes, so anything but 0 makes the reader expect arrays that are not there.
Bytes TankSet(const std::vector<Bytes>& tanks, uint16_t flags = 0)
{
    Bytes b = U16s({static_cast<uint16_t>(tanks.size()), flags});
    for (const Bytes& t : tanks)
        b.insert(b.end(), t.begin(), t.end());
    return Chunk(0x4004, b);
}
Bytes Box() { return Chunk(0x4008, F32({0, 0, 0, 10, 10, 10})); }
// The tank index comes before the face count, whereas Tank puts its count first. The count is in
// faces: six indices give 2.
Bytes FaceTank(uint16_t tank, const std::vector<uint16_t>& indices)
{
    Bytes b = U16s({tank, static_cast<uint16_t>(indices.size() / 3)});
    for (uint16_t i : indices)
        Put(b, &i, 2);
    return Chunk(0x4007, b);
}
Bytes FaceTankSet(const std::vector<Bytes>& faces)
{
    Bytes b = U16(static_cast<uint16_t>(faces.size()));
    for (const Bytes& f : faces)
        b.insert(b.end(), f.begin(), f.end());
    return Chunk(0x4006, b);
}
// Bit 0 of the flags announces a first child. The children's bytes come last, and the caller has
// to keep them in step with the flags.
Bytes Sector(const std::vector<Bytes>& faces, const Bytes& children = {}, uint8_t flags = 0)
{
    return Chunk(0x4003, Cat({U8(0), U8(flags), Box(), FaceTankSet(faces), children}));
}

// An empty name gives the fixture directory with its closing slash, which is used as the texture
// search path.
std::string FixturePath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}
// A file that cannot be opened gives an empty result and no failure, so a test that needs the
// bytes checks for that itself.
Bytes Fixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a device and a texture manager that finds its textures among the fixtures.
class WorldFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device comes up before the texture manager is made, and TearDown drops the manager
        // while the device is still there.
        ASSERT_TRUE(device.Init(nullptr));
        textures = std::make_unique<TextureManager>();
        textures->SetSearchPath(FixturePath(""));
    }
    void TearDown() override { textures.reset(); }

    // What Load does around the reader: a cleared world with an empty root.
    static bool Read(DcWorld& world, const Bytes& bytes)
    {
        world.Clear();
        world.MakeRoot();
        DcWorldSerializer reader(&world);
        return reader.ReadFromMemory(bytes.data(), bytes.size());
    }
    // Returns what was written even when the writer reports failure; expectOk is the result the
    // test counts on.
    static Bytes Write(DcWorld& world, bool expectOk = true)
    {
        DcWorldSerializer writer(&world);
        DcSerializer::OutputStream out;
        EXPECT_EQ(writer.WriteToStream(out), expectOk);
        return out.Bytes();
    }

    RecordingDxDevice device;
    std::unique_ptr<TextureManager> textures;
};

// Drops a segment from y = 5 to y = -5, so a floor at y = 0 is hit at distance 5, and FLT_MAX
// means there is no floor at that point.
float RayDown(DcWorld& world, float x, float z)
{
    Vec3 hit[3];
    return world.IntersectRay(Vec3(x, 5, z), Vec3(x, -5, z), hit);
}

// Reads the fixture, checks the parts of the world one after another, then writes it back. Equal
// bytes at the end show that nothing in the file was lost or put in another order on the way.
TEST_F(WorldFileTest, FloorFixtureLoadsAndSavesByteForByte)
{
    const Bytes file = Fixture("world_floor.wld");
    ASSERT_FALSE(file.empty());
    DcWorld world;
    DebugOutput::Capture lines;
    ASSERT_TRUE(Read(world, file)) << lines.Text();
    // A sound file is read without a single debug line.
    EXPECT_EQ(lines.Text(), "");

    ASSERT_EQ(world.GetMaterialCount(), 4);
    EXPECT_EQ(world.GetMaterial(0)->GetKind(), MeshMaterial::kPlain);
    EXPECT_EQ(world.GetMaterial(0)->Textures[0].Get(), nullptr);
    // Material 1: one map moved along u; address bytes 1 and 0 are modes 0 and 1.
    MeshMaterial* moved = world.GetMaterial(1);
    ASSERT_EQ(moved->GetKind(), MeshMaterial::kPlain);
    ASSERT_NE(moved->Textures[0].Get(), nullptr);
    EXPECT_EQ(moved->Textures[0]->GetName(), "cube_green");
    EXPECT_EQ(moved->Textures[0]->AddressU, 0);
    EXPECT_EQ(moved->Textures[0]->AddressV, 1);
    // The shift along u sits in row 3 of the matrix, while the diagonal stays at 1 because this
    // map is only moved and not scaled.
    ASSERT_NE(moved->GetTextureTransform(0), nullptr);
    EXPECT_EQ((*moved->GetTextureTransform(0))(3, 0), 0.5f);
    EXPECT_EQ((*moved->GetTextureTransform(0))(0, 0), 1.0f);
    EXPECT_EQ((*moved->GetTextureTransform(0))(1, 1), 1.0f);
    // Material 2: three maps make a dual material.
    ASSERT_EQ(world.GetMaterial(2)->GetKind(), MeshMaterial::kDualTexture);
    // The cast is not checked at run time, so the kind is asserted first; the same holds for the
    // environment material below.
    auto* dual = static_cast<DualTextureMaterial*>(world.GetMaterial(2));
    EXPECT_NE(dual->Textures[0].Get(), nullptr);
    // The first map of the file goes to Textures[0] and the following ones to Maps from 0 on.
    // Three maps therefore fill Maps[0] and Maps[1] and leave Maps[2] empty.
    EXPECT_NE(dual->Maps[0].Get(), nullptr);
    EXPECT_NE(dual->Maps[1].Get(), nullptr);
    EXPECT_EQ(dual->Maps[2].Get(), nullptr);
    EXPECT_EQ(dual->MapTexCoordSets[0], 1);
    ASSERT_NE(dual->Maps[0].Get(), nullptr);
    EXPECT_EQ(dual->Maps[0]->AddressU, 1);
    EXPECT_EQ(dual->Maps[0]->AddressV, 2);
    EXPECT_EQ(dual->Colors.diffuse[3], 0.5f);
    EXPECT_EQ(dual->Colors.power, 8.0f);
    // Material 3: an environment map only.
    ASSERT_EQ(world.GetMaterial(3)->GetKind(), MeshMaterial::kBumpEnv);
    auto* env = static_cast<BumpEnvMaterial*>(world.GetMaterial(3));
    EXPECT_NE(env->EnvironmentMap.Get(), nullptr);
    EXPECT_EQ(env->BumpMap.Get(), nullptr);
    EXPECT_EQ(env->Colors.ambient[3], 1.0f) << "alphas that are not stored keep their value";

    EXPECT_EQ(world.GetFormatFlags(), uint32_t(kWorldColor | kWorldNormal | kWorldTex1));
    ASSERT_EQ(world.GetVertexTankCount(), 2);
    EXPECT_EQ(world.GetVertexTank(0)->VertexCount, 4u);
    EXPECT_EQ(world.GetVertexTank(1)->MaterialIndex, 1u);
    EXPECT_EQ(world.GetVertexTank(1)->GetPositions()[2].z, 10.0f);
    EXPECT_EQ(world.GetVertexTank(0)->GetColors()[1], 0xFF010101u);
    DcWorldSector* root = world.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->SplitAxis, 2u);
    ASSERT_NE(root->Children[0], nullptr);
    ASSERT_NE(root->Children[1], nullptr);
    EXPECT_EQ(root->Children[1]->FaceTanks.size(), 2u);
    Vec3 lo, hi;
    world.GetBounds(&lo, &hi);
    EXPECT_EQ(hi.z, 10.0f);
    EXPECT_NEAR(RayDown(world, 2, 2), 5.0f, 1e-5);
    EXPECT_NEAR(RayDown(world, 8, 8), 5.0f, 1e-5);
    // Past the floor's edge in x, so nothing lies below.
    EXPECT_EQ(RayDown(world, 12, 8), FLT_MAX);

    EXPECT_EQ(Write(world), file);
}

// The result equals the plain floor file, so the unknown chunk is passed over by its size and is
// not kept for writing.
TEST_F(WorldFileTest, UnknownChunkInTheWorldIsSkipped)
{
    DcWorld world;
    ASSERT_TRUE(Read(world, Fixture("world_unknown_chunk.wld")));
    EXPECT_EQ(Write(world), Fixture("world_floor.wld"));
}

// The reader stops at the colours, the first array the data does not cover. No line about normals
// may follow, since that would mean it went on after the failure.
TEST_F(WorldFileTest, ShortTankFailsAtTheFirstArrayPastItsEnd)
{
    DcWorld world;
    DebugOutput::Capture lines;
    EXPECT_FALSE(Read(world, Fixture("world_tank_short.wld")));
    EXPECT_TRUE(lines.Contains("DcWorldSerializer: Read vertex tank's colors failed.\n")) << lines.Text();
    EXPECT_FALSE(lines.Contains("normals")) << lines.Text();
    EXPECT_EQ(world.GetMaterialCount(), 4) << "what was read stays";
}

// Each case damages one thing and names the debug line that has to report it. An empty line asks
// for no message in particular, only that reading fails.
TEST_F(WorldFileTest, DamagedWorldsFailWithTheirLine)
{
    const Bytes materials = MaterialSet({Material()});
    const Bytes tanks = TankSet({Tank(3)});
    const Bytes faces = FaceTank(0, {0, 1, 2});
    // 10,000 sectors, each the first child of the one around it: the heads
    // first, then the innermost sector.
    const Bytes inner = Sector({faces});
    // Flag bit 0 is set and the face-tank set is empty, so the next thing the reader expects is
    // the child.
    const Bytes head = Cat({U8(0), U8(1), Box(), FaceTankSet({})});
    // Written front to back into one buffer. Nesting Sector calls would copy the growing content
    // again at each level.
    Bytes deep;
    for (int i = 0; i < 10000; ++i) {
        // The size covers this head and everything inside it. A head takes 40 bytes and the
        // innermost sector 62, so the last head states 40 + 62 = 102 and the one before it 46 +
        // 102 = 148, where 46 is a head with its id and size.
        const uint32_t size = static_cast<uint32_t>((10000 - i - 1) * (6 + head.size()) + head.size() + inner.size());
        const uint16_t id = 0x4003;
        Put(deep, &id, 2);
        Put(deep, &size, 4);
        deep.insert(deep.end(), head.begin(), head.end());
    }
    deep.insert(deep.end(), inner.begin(), inner.end());
    // Some damage is a false number. Index 3 is one past a tank of three vertices. A face tank
    // claims 60000 faces but holds one. The overlong tank sits in a set whose stated size, 4 + 6 +
    // 4 + 12 = 26, ends after the first of three vertices.
    struct Case {
        const char* name;
        Bytes file;
        const char* line;
    } cases[] = {
        {"vertex tank of no vertices", File(Cat({materials, TankSet({Tank(0)}), Sector({faces})})),
         "No vertices in vertex tank.\n"},
        {"face tank of no faces", File(Cat({materials, tanks, Sector({FaceTank(0, {})})})),
         "No faces in the face tank.\n"},
        {"face index past its tank", File(Cat({materials, tanks, Sector({FaceTank(0, {0, 1, 3})})})),
         "Face index out of its vertex tank.\n"},
        {"box missing", File(Cat({tanks, Chunk(0x4003, Cat({U8(0), U8(0), FaceTankSet({faces})}))})),
         "Read bbox failed(invalid chunk id).\n"},
        {"face-tank set missing", File(Cat({tanks, Chunk(0x4003, Cat({U8(0), U8(0), Box(), faces}))})),
         "Read face-tank set failed(invalid chunk id).\n"},
        {"first child missing", File(Cat({tanks, Sector({faces}, Box(), 1)})),
         "Read world sector failed(invalid chunk id).\n"},
        {"tank set holds a face tank", File(Cat({Chunk(0x4004, Cat({U16s({1, 0}), faces}))})),
         "Read vertex tank failed(invalid chunk id).\n"},
        {"face indices past the chunk", File(Cat({tanks, Sector({Chunk(0x4007, U16s({0, 60000, 0, 1, 2}))})})),
         "Read face tank's indices failed.\n"},
        {"sectors nested 10,000 deep", File(Cat({tanks, deep})), "too deep"},
        {"material set of 65,535", File(Chunk(0x1005, Cat({U16(0xFFFF), Material()}))), ""},
        {"no world chunk", Cat({U16(0x4001), Bytes{4, 0, 0, 0}, Str("1.0"), Chunk(0x4003, {})}),
         "Read world failed(invalid chunk id).\n"},
        {"tank longer than its set",
         File(Chunk(0x4004, Cat({U16s({1, 0}), Tank(3)}), 4 + 6 + 4 + 12)), ""},
    };
    // World and capture are new for each case, so a line left by one case cannot satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcWorld world;
        DebugOutput::Capture lines;
        EXPECT_FALSE(Read(world, c.file));
        EXPECT_TRUE(lines.Contains(c.line)) << lines.Text();
    }
}

// Cuts the file at each length from 0 to one byte short of the whole. None may load, so the reader
// has to notice missing data wherever it falls.
TEST_F(WorldFileTest, EveryTruncationOfTheFloorFails)
{
    const Bytes file = Fixture("world_floor.wld");
    // Captures the debug lines of all these failures; their text is not checked.
    DebugOutput::Capture quiet;
    for (size_t n = 0; n < file.size(); ++n) {
        DcWorld world;
        EXPECT_FALSE(Read(world, Bytes(file.begin(), file.begin() + static_cast<long>(n)))) << n;
        // Whatever was read can still be queried and drawn.
        RayDown(world, 2, 2);
        world.Render();
    }
}

// Shows how the maps decide the kind of material: three diffuse maps make a dual one, and an
// environment map that loads makes a bump one. A texture that cannot be found costs a debug line
// and its map, but the material and the file still load.
TEST_F(WorldFileTest, MaterialMaps)
{
    struct Case {
        const char* name;
        Bytes maps;
        int kind;
        const char* line;
    } cases[] = {
        {"no maps", {}, MeshMaterial::kPlain, ""},
        {"missing texture", DiffuseMap("nosuch"), MeshMaterial::kPlain, "Read texture nosuch failed.\n"},
        {"three maps", Cat({DiffuseMap("cube_green"), DiffuseMap("cube_green"), DiffuseMap("cube_green")}),
         MeshMaterial::kDualTexture, ""},
        {"five maps",
         Cat({DiffuseMap("cube_green"), DiffuseMap("cube_green"), DiffuseMap("cube_green"), DiffuseMap("cube_green"),
              DiffuseMap("cube_green")}),
         MeshMaterial::kDualTexture, "number of diffuse map exceeding MAX_DUAL_TEXTURES.\n"},
        {"missing environment map", Chunk(0x1016, Cat({Str("nosuch"), Str("")})), MeshMaterial::kPlain,
         "Read enviornment map nosuch failed.\n"},
        {"empty environment name", Chunk(0x1016, Cat({Str(""), Str("")})), MeshMaterial::kPlain, ""},
        // The float after an empty bump name is not bumpiness: it is skipped.
        {"no bump map", Chunk(0x1016, Cat({Str("cube_green"), Str(""), F32({7})})), MeshMaterial::kBumpEnv, ""},
        {"missing bump map", Chunk(0x1016, Cat({Str("cube_green"), Str("nosuch"), F32({7})})),
         MeshMaterial::kBumpEnv, "Read bump map nosuch failed.\n"},
        {"unknown map chunk", Chunk(0x1099, Bytes(9, 0xEE)), MeshMaterial::kPlain, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcWorld world;
        DebugOutput::Capture lines;
        // The plain second material shows whether the first was left at the right byte. If a map's
        // data were read short or long, the next chunk id would be wrong.
        ASSERT_TRUE(Read(world, File(MaterialSet({Material(c.maps), Material()}))));
        EXPECT_TRUE(lines.Contains(c.line)) << lines.Text();
        ASSERT_EQ(world.GetMaterialCount(), 2);
        MeshMaterial* m = world.GetMaterial(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetKind(), c.kind);
        EXPECT_NE(world.GetMaterial(1), nullptr) << "the next material is read in step";
        if (c.kind == MeshMaterial::kDualTexture) {
            // Maps 1 to 3 of the file are the dual maps 0 to 2; a fifth has no place.
            auto* dual = static_cast<DualTextureMaterial*>(m);
            // Only the fifth case fills Maps[2]. It is picked out by its name, so renaming the
            // case means changing this line too.
            const bool five = std::string(c.name) == "five maps";
            EXPECT_NE(dual->Textures[0].Get(), nullptr);
            EXPECT_NE(dual->Maps[0].Get(), nullptr);
            EXPECT_NE(dual->Maps[1].Get(), nullptr);
            EXPECT_EQ(dual->Maps[2].Get() != nullptr, five);
        }
        if (c.kind == MeshMaterial::kBumpEnv) {
            auto* bump = static_cast<BumpEnvMaterial*>(m);
            EXPECT_NE(bump->EnvironmentMap.Get(), nullptr);
            EXPECT_EQ(bump->BumpMap.Get(), nullptr);
            // The 7 in the two files without a usable bump map must not end up here; the default
            // of 1 stays.
            EXPECT_EQ(bump->Bumpiness, 1.0f);
        }
        // What was read writes back and reads again as the same kind.
        DcWorld again;
        ASSERT_TRUE(Read(again, Write(world)));
        // A second pass through writer and reader must not change the kind, even where a texture
        // was missing the first time.
        EXPECT_EQ(again.GetMaterial(0)->GetKind(), c.kind);
    }
}

// A matrix exists only when the map differs from the identity: a shift is enough, and so is a
// scale.
TEST_F(WorldFileTest, TextureTransform)
{
    struct Case {
        std::initializer_list<float> floats;
        bool on;
    } cases[] = {
        {{1, 0, 0, 1, 0, 0}, false},
        {{1, 0, 0, 1, 0.5f, 0}, true},
        {{2, 0, 0, 1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        DcWorld world;
        ASSERT_TRUE(Read(world, File(MaterialSet({Material(DiffuseMap("cube_green", c.floats))}))));
        const Matrix* m = world.GetMaterial(0)->GetTextureTransform(0);
        EXPECT_EQ(m != nullptr, c.on);
        if (m) {
            // The six floats are a 2 by 2 part followed by the shift. f[0] and f[3] land on the
            // diagonal and f[4] in row 3, so the second case expects 0.5 at (3, 0).
            const float* f = c.floats.begin();
            EXPECT_EQ((*m)(0, 0), f[0]);
            EXPECT_EQ((*m)(1, 1), f[3]);
            EXPECT_EQ((*m)(3, 0), f[4]);
        }
    }
}

// One bad material does not fail the file. Its slot stays, empty, so the indices of the materials
// after it do not shift.
TEST_F(WorldFileTest, FailedMaterialLeavesAnEmptySlotThatWritesAsDefault)
{
    // The first material chunk is cut inside its colours; the set goes on.
    const Bytes broken = Chunk(0x1006, F32({1, 2, 3}));
    DcWorld world;
    // The chunk holds 3 of the 14 floats, but its stated size is true, so the reader can find the
    // next material behind it.
    ASSERT_TRUE(Read(world, File(Cat({MaterialSet({broken, Material()}), TankSet({Tank(3)}),
                                      Sector({FaceTank(0, {0, 1, 2})})}))));
    ASSERT_EQ(world.GetMaterialCount(), 2);
    EXPECT_EQ(world.GetMaterial(0), nullptr);
    // The tank's faces use the empty slot 0; drawing has to cope with the null material.
    world.Render();
    DcWorld again;
    ASSERT_TRUE(Read(again, Write(world)));
    // The writer fills the empty slot with a default material. Leaving it out would renumber the
    // others and break the tanks' material indices.
    ASSERT_EQ(again.GetMaterialCount(), 2);
    ASSERT_NE(again.GetMaterial(0), nullptr);
    EXPECT_EQ(again.GetMaterial(0)->Colors.diffuse[0], MeshMaterial().Colors.diffuse[0]);
}

TEST_F(WorldFileTest, WriterReportsWhatItCannotWrite)
{
    DcWorld world;
    ASSERT_TRUE(Read(world, File(Cat({TankSet({Tank(3)}), Sector({FaceTank(0, {0, 1, 2})})}))));
    // Shows that the world can be written before it is spoiled, so the failure below comes from
    // the change alone.
    Write(world, true);
    // Leaves a face tank without faces, which the reader rejects too; the writer has to report it
    // and not claim success.
    world.GetRoot()->FaceTanks[0]->Create(0, 0);
    Write(world, false);
}

// Covers what Load and Save add to the stream: refused paths, the absolute name, the current
// directory and the registration.
TEST_F(WorldFileTest, LoadAndSaveByPath)
{
    DcWorld world;
    EXPECT_FALSE(world.Load(""));
    EXPECT_FALSE(world.Load(FixturePath("no_such_world.wld")));
    const std::string before = FileSystem::GetCurrentDirectory();
    ASSERT_TRUE(world.Load(FixturePath("world_floor.wld")));
    // Loading may not leave the process in another directory, or later relative paths would break.
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), before);
    EXPECT_TRUE(world.IsRegistered());
    EXPECT_NE(world.Name.find("tests/engine/fixtures/world_floor.wld"), std::string::npos) << world.Name;
    EXPECT_EQ(world.Name.front(), '/');

    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char dir[] = "/tmp/worldfile_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string saved = std::string(dir) + "/copy.wld";
    EXPECT_FALSE(world.Save(""));
    ASSERT_TRUE(world.Save(saved));
    std::ifstream in(saved, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), Fixture("world_floor.wld"));
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(saved.c_str());
    rmdir(dir);

    // A failed load keeps what was read and is not registered.
    DcWorld broken;
    EXPECT_FALSE(broken.Load(FixturePath("world_tank_short.wld")));
    EXPECT_EQ(broken.GetMaterialCount(), 4);
    EXPECT_FALSE(broken.IsRegistered());
    // Clear also takes the loaded world out of the registration.
    world.Clear();
    EXPECT_FALSE(world.IsRegistered());
}

// The area gets its world from the path in the P2W element and writes a P2W element back when
// saved.
TEST_F(WorldFileTest, SceneReadsItsWorldFromP2W)
{
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<Area><Name>floor</Name><P2W>" + FixturePath("world_floor.wld") + "</P2W></Area>"));
    Area scene;
    ASSERT_TRUE(scene.Load(node));
    // The result is checked for null before use, so an area holding another type of world fails
    // here and does not crash below.
    auto* world = dynamic_cast<DcWorld*>(scene.GetWorld());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetMaterialCount(), 4);
    EXPECT_NEAR(RayDown(*world, 2, 2), 5.0f, 1e-5);
    MarkupNode saved("Area");
    scene.Save(saved);
    ASSERT_NE(saved.FindChild("P2W"), nullptr);
    // Only the file name is compared, which leaves the directory part of the saved path open.
    EXPECT_NE(saved.FindChild("P2W")->Value().find("world_floor.wld"), std::string::npos);
}

}  // namespace
