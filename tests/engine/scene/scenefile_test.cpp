/*
 * Checks how a scene is read from and written to markup. Most tests hand a string to Read, which
 * parses it and loads it into the fixture's Area, then look at the children, world, main objects
 * and file counter that result. Several save the scene to a node and read that into a second Area.
 * Scenes draw on state outside themselves, namely the registered prototypes, the loaded template
 * libraries and the installed file system, so scope objects manage these. SetUp only writes the
 * template file, so a test must load it or list its path under Templates before it can use fx,
 * cam, sun or rock.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/area.h"
#include "engine/scene/light.h"
#include "engine/scene/pxeventdispatcher.h"
#include "engine/scene/templatelibrary.h"
#include "engine/world/dcworld.h"
#include "entitytesting.h"
#include "scenetesting.h"
#include "support/recordingdxdevice.h"
#include "templatetesting.h"

namespace {

// Counts its render statistics so that sharing shows.
class CountedObject : public Dummy {
public:
    static constexpr PxTypeId kTypeId{203, 16};
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Counted"; }
    // Overridden so that a copy of the template is again a CountedObject and keeps the counter
    // below. The new object belongs to the caller.
    PxObject* Clone() const override
    {
        auto* copy = new CountedObject();
        copy->CopyFrom(*this);
        return copy;
    }
    // Adds to the counter instead of setting it, so each object that is asked shows up: two would
    // give 2000. The 1000 expected in EventsAndStatistics therefore means that a hundred rocks
    // were asked once.
    void GetRenderStats(int32_t c[4]) const override { c[0] += 1000; }
};

// The disk, noting at every open which file system another thread sees at
// that moment.
class WatchedDisk : public IFileSystem {
public:
    // The question must come from another thread, because the loading thread may be using a file
    // system of its own at this moment. The thread is joined before the file is opened, so the two
    // never touch the vector at the same time and no lock is needed.
    FileHandle* Open(const char* path, const char* mode) override
    {
        std::thread other([this] { seenElsewhere.push_back(FileSystem::Get()); });
        other.join();
        return IFileSystem::Open(path, mode);
    }
    // One entry for each Open. The pointers are only compared, not owned.
    std::vector<IFileSystem*> seenElsewhere;
};

// Installs a file system for the whole process for one test.
struct SharedFileSystemScope {
    // Does not own the file system, which has to outlive this scope. Declare the file system
    // first: locals are destroyed in reverse order, so Reset then runs while it still exists.
    explicit SharedFileSystemScope(IFileSystem* fs) { FileSystem::Set(fs); }
    ~SharedFileSystemScope() { FileSystem::Reset(); }
};

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.Init(nullptr);
        // Has to be registered before a template file is read, or the Counted element would have
        // no class to be built from.
        RegisterPrototype(new CountedObject());
        std::string objects = DummyTemplate("fx", "<Scale>2</Scale>") +
                              "<Camera><Name>cam</Name></Camera><Light><Name>sun</Name></Light>"
                              "<Counted><Name>rock</Name></Counted>";
        templatesPath = templates.WriteFile("fx/scene.xml", objects);
    }
    // Returns false both for text that does not parse and for a load that fails. The node is gone
    // on return, so the scene must not keep pointers into it.
    bool Read(const std::string& xml)
    {
        MarkupNode node;
        if (!node.ParseXml(xml))
            return false;
        return scene.Load(node);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // scene goes while the templates, the prototypes and the device are still there.
    RecordingDxDevice device;
    PrototypeScope prototypes;
    TemplateScope templates;
    std::string templatesPath;
    Area scene;
};

TEST_F(SceneFileTest, NoKeysEmptiesTheScene)
{
    // The library, the child and the name are put in place first so that the empty element has
    // something to clear.
    ASSERT_NE(LoadTemplateFile(templatesPath), nullptr) << "loaded at start-up";
    scene.AdoptChild(new Dummy());
    scene.Name = "old";
    ASSERT_TRUE(Read("<Area></Area>"));
    EXPECT_EQ(scene.GetChildCount(), 0);
    EXPECT_EQ(scene.Name, "");
    ASSERT_NE(scene.GetWorld(), nullptr);
    Vec3 mn, mx;
    // Without a world key the scene still gets a world, reaching 10000 to either side of the
    // origin. The same box marks the missing world in GeneratedSceneFilesReadAndRoundTrip.
    scene.GetWorld()->GetBounds(&mn, &mx);
    EXPECT_EQ(mn, Vec3(-10000, -10000, -10000));
    EXPECT_EQ(mx, Vec3(10000, 10000, 10000));
    EXPECT_NE(scene.EventDispatcher, nullptr);
    EXPECT_EQ(scene.MainCamera, nullptr);
    EXPECT_EQ(TemplateLibrary::Count(), 0) << "a library nothing else holds is dropped";

    // Reading again replaces the owned world without leaking it.
    ASSERT_TRUE(Read("<Area><Name>again</Name></Area>"));
    EXPECT_EQ(scene.Name, "again");
}

TEST_F(SceneFileTest, MainObjectsAndObjects)
{
    // Of the four elements two become children. The one called skipped has no Template and the
    // last names a template that does not exist, while Whatever works because its Template alone
    // decides what is built.
    std::string xml = "<Area><Templates>" + templatesPath +
                      "</Templates><MainCamera>cam</MainCamera><MainLight>fx</MainLight>"
                      "<Objects><Dummy><Template>fx</Template><Name>a</Name><Position>1 2 3</Position></Dummy>"
                      "<Dummy><Name>skipped</Name></Dummy><Whatever><Template>fx</Template><Name>b</Name>"
                      "</Whatever><Dummy><Template>none</Template></Dummy></Objects></Area>";
    ASSERT_TRUE(Read(xml));
    // Counts loaded files, not templates: this one file holds four.
    EXPECT_EQ(TemplateLibrary::Count(), 1);
    ASSERT_NE(scene.MainCamera, nullptr);
    EXPECT_EQ(scene.MainCamera->TemplateName, "cam");
    EXPECT_EQ(scene.MainLight, nullptr);
    // These are a and b. The main camera is held outside the child list, whereas a valid main
    // light is a child, as the second read below shows.
    EXPECT_EQ(scene.GetChildCount(), 2) << "the Dummy named as MainLight does not stay";
    ASSERT_NE(scene.FindChild("a"), nullptr);
    EXPECT_EQ(static_cast<Dummy*>(scene.FindChild("a"))->GetPosition(), Vec3(1, 2, 3));
    EXPECT_NE(scene.FindChild("b"), nullptr) << "the element's own name is not looked at";
    EXPECT_FALSE(scene.SetMainEntityByName("a")) << "a Dummy is no entity";
    EXPECT_TRUE(scene.SetMainEntityByName(""));

    ASSERT_TRUE(Read("<Area><Templates>" + templatesPath + "</Templates><MainLight>sun</MainLight></Area>"));
    ASSERT_NE(scene.MainLight, nullptr);
    EXPECT_EQ(scene.FindChild("sun"), static_cast<PxObject*>(scene.MainLight));
}

TEST_F(SceneFileTest, OnlyAWaterSurfaceTemplateBecomesTheWater)
{
    RegisterPrototype(new TestWater());
    // Both the name and the class must fit: the second case has the right name on the wrong class,
    // the third has neither.
    struct Case {
        std::string objects;
        bool kept;
    } cases[] = {
        {"<TestWater><Name>WaterSurface</Name></TestWater>", true},
        {"<Counted><Name>WaterSurface</Name></Counted>", false},
        {"<Dummy><Name>Water</Name></Dummy>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        std::string path = templates.WriteFile("water/scene.xml", c.objects);
        // Cleared only after the prototype was made, so constructed minus destroyed counts just
        // what this read leaves alive.
        Log().Clear();
        ASSERT_TRUE(Read("<Area><Templates>" + path + "</Templates></Area>"));
        EXPECT_EQ(scene.GetChildCount(), 0) << "the water is no child";
        if (c.kept) {
            ASSERT_NE(scene.WaterSurface, nullptr);
            EXPECT_EQ(scene.WaterSurface->Name, "WaterSurface");
            EXPECT_EQ(Log().constructed - Log().destroyed, 2) << "the template and the scene's water";
            // Remembered because the template stays alive in its library: emptying the scene may
            // add exactly one.
            const int destroyed = Log().destroyed;
            scene.RemoveAll();
            EXPECT_EQ(scene.WaterSurface, nullptr);
            EXPECT_EQ(Log().destroyed, destroyed + 1) << "emptying the scene releases its water";
        } else {
            EXPECT_EQ(scene.WaterSurface, nullptr);
            EXPECT_EQ(Log().constructed - Log().destroyed, 0) << "the instance of another class is released";
        }
        // Every case writes to the same path, and a library that is already loaded is not read
        // again. Without the drop the next case would work with the templates of this one.
        scene.RemoveAll();
        TemplateScope::Drop();
    }
}

TEST_F(SceneFileTest, SavesOnlyWhatDiffersFromTheTemplate)
{
    LoadTemplateFile(templatesPath);
    std::string name = "one";
    PxObject* obj = scene.CreateChildFromTemplate("fx", &name);
    ASSERT_NE(obj, nullptr);
    MarkupNode saved("Area");
    scene.Save(saved);
    MarkupNode* objects = saved.FindChild("Objects");
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->ChildCount(), 1u);
    const MarkupNode& element = objects->ChildAt(0);
    EXPECT_EQ(element.Name(), "Dummy");
    std::string keys;
    for (const MarkupNode& k : element.Children())
        keys += k.Name() + " ";
    // These four are written even when they match: the scale is still the 2 of the template.
    EXPECT_EQ(keys, "Position Scale Name Template ");

    // Show now differs from the template, so its key joins the four above. The check below only
    // asks that the number is no longer four.
    static_cast<Dummy*>(obj)->Show = false;
    MarkupNode changed("Area");
    scene.Save(changed);
    EXPECT_NE(changed.FindChild("Objects")->ChildAt(0).Children().size(), 4u) << "a changed value is kept";
}

TEST_F(SceneFileTest, TemplatePathsRoundTrip)
{
    std::string path = templates.WriteFile("Mixed/Case/effects.xml", DummyTemplate("spark"));
    ASSERT_NE(LoadTemplateFile(path), nullptr);
    MarkupNode saved("Area");
    // This scene has read nothing itself, so the paths it writes come from the libraries that are
    // loaded. The mixed case has to survive, as some file systems tell it apart.
    scene.Save(saved);
    ASSERT_NE(saved.FindChild("Templates"), nullptr);
    EXPECT_EQ(saved.FindChild("Templates")->Value(), path);
    // Dropped so that spark can only be found again by reading the saved path.
    TemplateScope::Drop();
    ASSERT_EQ(TemplateLibrary::Count(), 0);
    Area other;
    ASSERT_TRUE(other.Load(saved));
    EXPECT_EQ(TemplateLibrary::Count(), 1) << "the saved path loads again";
    EXPECT_NE(TemplateLibrary::Find("spark"), nullptr);
}

TEST_F(SceneFileTest, BspWorldKeyIsReadBack)
{
    auto* world = new DcWorld();
    world->Create(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    // The ending of the name selects the key, and upper case counts too. The name without an
    // ending further down gives neither key.
    world->Name = "levels/castle.BSP";
    scene.SetOwnedWorld(world);
    MarkupNode saved("Area");
    scene.Save(saved);
    ASSERT_NE(saved.FindChild("BSP"), nullptr);
    EXPECT_EQ(saved.FindChild("P2W"), nullptr);
    // The world file itself is not there: the read falls back to an empty
    // world, having tried the path.
    Area other;
    ASSERT_TRUE(other.Load(saved));
    ASSERT_NE(other.GetWorld(), nullptr);
    // The scene owns the first world and destroys it when the next one is set, so the old pointer
    // is replaced here and not used again.
    world = new DcWorld();
    world->Name = "plain";
    scene.SetOwnedWorld(world);
    MarkupNode noDot("Area");
    scene.Save(noDot);
    EXPECT_EQ(noDot.FindChild("BSP"), nullptr);
    EXPECT_EQ(noDot.FindChild("P2W"), nullptr);
}

TEST_F(SceneFileTest, EventsAndStatistics)
{
    PxEvent e;
    e.Name = "hide";
    // The scene has not been read yet, and it is a read that gives it a dispatcher.
    EXPECT_FALSE(scene.PostEvent(e, nullptr)) << "no dispatcher";
    LoadTemplateFile(templatesPath);
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(scene.CreateChildFromTemplate("rock", nullptr), nullptr);
    // Needs no initial values, since the scene resets the counters before its objects add to them.
    // That is also why the second call gives 1000 again and not 2000.
    int32_t stats[4];
    scene.GetRenderStats(stats);
    EXPECT_EQ(stats[0], 1000) << "one template counts once";
    ASSERT_NE(scene.CreateChildFromTemplate("fx", nullptr), nullptr);
    scene.GetRenderStats(stats);
    EXPECT_EQ(stats[0], 1000);
}

TEST_F(SceneFileTest, SceneOwnsTheWorldItIsGiven)
{
    struct CountedWorld : TestWorld {
        // The count lives outside the world because it is read after the world is gone.
        explicit CountedWorld(int* gone) : gone_(gone) {}
        ~CountedWorld() override { ++*gone_; }
        int* gone_;
    };
    int gone = 0;
    scene.SetOwnedWorld(new CountedWorld(&gone));
    scene.SetOwnedWorld(new CountedWorld(&gone));
    EXPECT_EQ(gone, 1) << "the previous world is destroyed, not leaked";
    EXPECT_EQ(scene.GetWorld()->Scene, &scene);
    // This read also takes the last counted world out of the fixture's scene, which outlives the
    // local counter. One left behind would write to it after the test had returned.
    ASSERT_TRUE(Read("<Area></Area>"));
    EXPECT_EQ(gone, 2) << "reading a file replaces it";
    {
        Area other;
        other.SetOwnedWorld(new CountedWorld(&gone));
    }
    EXPECT_EQ(gone, 3) << "destroyed with its scene";
}

TEST_F(SceneFileTest, AreaInsideTheSceneFileIsRefused)
{
    // With the prototype registered and a valid Template given, the nested Area is not turned away
    // for lack of a class. Had its own list been read, the count would be 2.
    RegisterPrototype(new Area());
    std::string inner = templates.WriteFile("inner.xml", DummyTemplate("x"));
    std::string xml = "<Area><Templates>" + templatesPath +
                      "</Templates><Objects><Area><Template>fx</Template><Templates>" + inner +
                      "</Templates></Area></Objects></Area>";
    ASSERT_TRUE(Read(xml));
    EXPECT_EQ(TemplateLibrary::Count(), 1) << "only the file's own list";
}

// The scene records how many files its last load closed, counted on the
// loading thread; the value in the file itself is only a record. Other
// threads keep the shared file system all along.
TEST_F(SceneFileTest, LoadCountsItsFilesWithoutSwappingTheSharedFileSystem)
{
    WatchedDisk disk;
    SharedFileSystemScope shared(&disk);
    const std::string xml = "<Area><EstimatedOpenFiles>99</EstimatedOpenFiles><Templates>" + templatesPath +
                            "</Templates></Area>";
    struct Case {
        const char* what;
        int files;
    };
    // The order matters: the first read loads the library and closes one file, the second finds it
    // loaded and closes none. Both overwrite the 99 from the text.
    for (const Case c : {Case{"the template file is read", 1}, Case{"the library is loaded already", 0}}) {
        disk.seenElsewhere.clear();
        ASSERT_TRUE(Read(xml)) << c.what;
        EXPECT_EQ(scene.EstimatedOpenFiles, c.files) << c.what;
        EXPECT_EQ(disk.seenElsewhere.size(), static_cast<size_t>(c.files)) << c.what;
        for (IFileSystem* fs : disk.seenElsewhere)
            EXPECT_EQ(fs, &disk) << c.what;
        EXPECT_EQ(FileSystem::Get(), &disk) << "the loading thread has its own back: " << c.what;
    }
    MarkupNode saved("Area");
    scene.Save(saved);
    ASSERT_NE(saved.FindChild("EstimatedOpenFiles"), nullptr);
    // The count of the second read, not the 99 that was in the text.
    EXPECT_EQ(saved.FindChild("EstimatedOpenFiles")->Value(), "0");
}

// Scene files from the fixture generator, read from their own folder: the
// world by "P2W", by "BSP" (the same floor under a ".bsp" name) or missing,
// the template library beside them, the main objects and the objects. A
// save of what was read reads back to the same world.
TEST_F(SceneFileTest, GeneratedSceneFilesReadAndRoundTrip)
{
    struct Case {
        const char* file;
        const char* name;
        // The key a save must write, or null when neither may appear.
        const char* worldKey;
        bool floor;
    };
    const Case cases[] = {
        {"scene_floor.xml", "floor", "P2W", true},
        {"scene_bsp.xml", "bsp", "BSP", true},
        {"scene_missing_world.xml", "missing", nullptr, false},
    };
    int filesWithFloor = -1;
    int filesWithoutWorld = -1;
    for (const Case& c : cases) {
        // Makes each case read its template file from disk again, so that the file counts can be
        // compared.
        TemplateScope::Drop();
        Area read;
        ASSERT_TRUE(read.LoadFromFile(EntityFixture(c.file))) << c.file;
        EXPECT_EQ(read.Name, c.name);
        ASSERT_NE(read.GetWorld(), nullptr) << c.file;
        Vec3 mn, mx;
        read.GetWorld()->GetBounds(&mn, &mx);
        EXPECT_EQ(mn, c.floor ? Vec3(0, 0, 0) : Vec3(-10000, -10000, -10000)) << c.file;
        EXPECT_EQ(mx, c.floor ? Vec3(10, 0, 10) : Vec3(10000, 10000, 10000)) << c.file;
        EXPECT_EQ(read.Ambient, Vec3(0.5f, 0.25f, 1)) << c.file;
        EXPECT_TRUE(read.DrawBackground) << c.file;
        EXPECT_EQ(TemplateLibrary::Count(), 1) << c.file;
        ASSERT_NE(read.MainCamera, nullptr) << c.file;
        EXPECT_EQ(read.MainCamera->TemplateName, "cam");
        ASSERT_NE(read.MainLight, nullptr) << c.file;
        EXPECT_EQ(read.FindChild("sun"), static_cast<PxObject*>(read.MainLight)) << c.file;
        EXPECT_EQ(read.GetChildCount(), 4) << "near, far, lamp and the main light: " << c.file;
        EXPECT_EQ(read.FindChild("untemplated"), nullptr) << c.file;
        auto* far = static_cast<Dummy*>(read.FindChild("far"));
        ASSERT_NE(far, nullptr) << c.file;
        EXPECT_EQ(far->GetPosition(), Vec3(8, 0, 8));
        EXPECT_EQ(far->GetScale(), 3.0f);
        EXPECT_EQ(static_cast<Dummy*>(read.FindChild("near"))->GetScale(), 2.0f) << "the template's scale";
        auto* lamp = static_cast<Light*>(read.FindChild("lamp"));
        ASSERT_NE(lamp, nullptr) << c.file;
        EXPECT_TRUE(read.GetWorld()->Lights->Contains(lamp)) << c.file;
        EXPECT_NE(read.EstimatedOpenFiles, 99) << c.file;
        (c.floor ? filesWithFloor : filesWithoutWorld) = read.EstimatedOpenFiles;

        MarkupNode saved("Area");
        ASSERT_TRUE(read.Save(saved));
        // A null worldKey makes both right-hand sides false, so neither key may be saved.
        EXPECT_EQ(saved.FindChild("P2W") != nullptr, c.worldKey && std::string(c.worldKey) == "P2W") << c.file;
        EXPECT_EQ(saved.FindChild("BSP") != nullptr, c.worldKey && std::string(c.worldKey) == "BSP") << c.file;
        Area again;
        ASSERT_TRUE(again.Load(saved)) << c.file;
        again.GetWorld()->GetBounds(&mn, &mx);
        EXPECT_EQ(mx, c.floor ? Vec3(10, 0, 10) : Vec3(10000, 10000, 10000)) << "round trip: " << c.file;
        EXPECT_EQ(again.GetChildCount(), 4) << c.file;
        EXPECT_EQ(static_cast<Dummy*>(again.FindChild("far"))->GetPosition(), Vec3(8, 0, 8)) << c.file;
    }
    // The scene file itself is not in the count: 1 without a world for the template file, 2 with
    // the floor.
    EXPECT_EQ(filesWithFloor, filesWithoutWorld + 1) << "the world file is one more file closed";
    EXPECT_EQ(filesWithoutWorld, 1) << "the template file";
}

}  // namespace
