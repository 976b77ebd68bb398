/*
 * Checks how frame animations choose, time and draw their cells, first for pictures cut into a
 * grid, then for sprites read from JSON atlases. The animation steps when it paints, so tests move
 * the manual clock and paint through PaintAfter(), then read the source rectangle from the
 * recorded DrawTexture calls. Properties go through a short-lived design object, and applying them
 * holds out-of-range values; fields set in code skip that. The clock mode and current texture
 * cache are shared by the whole process, so the fixture sets both and puts them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/animation.h"
#include "Vexo/widgets/picture.h"
#include "propertynames.h"
#include "tempfolder.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;
using Values = std::vector<std::pair<std::string, std::string>>;

// Frame animations on the recording display and the manual clock.
class FrameAnimationTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Time stands at 1000 until a test advances it, so frame intervals come out exact.
        Clock::SetManual(true);
        Clock::SetTickMs(1000);
        TextureCache::SetCurrent(&cache);
        sheet = MakeImage(60, 40);
    }
    void TearDown() override
    {
        // The cache is a member of this fixture; the current pointer must be cleared before it is
        // destroyed, or it would dangle.
        TextureCache::SetCurrent(nullptr);
        Clock::SetManual(false);
        WidgetTest::TearDown();
    }

    // Applies property texts to the widget through a design object of type.
    static void Apply(Control& widget, int type, const Values& values)
    {
        // The object starts from the widget's current values, so properties not listed keep what
        // they had. The repeat test relies on this when it changes Repeat alone.
        ControlManager manager;
        YRProject project(&manager);
        YRObject object(&project, &widget, type, "anim");
        for (const auto& value : values) {
            Property* property = object.PropertyNamed(value.first);
            // A failed ASSERT returns from Apply() alone: the calling test goes on with the
            // remaining values unset.
            ASSERT_NE(property, nullptr) << value.first;
            property->SetText(value.second);
        }
        widget.ApplyProperties(object, "");
    }

    // A picture over a 60 x 40 image cut into columns x rows.
    RefPtr<Picture> MakePicture(const Values& values)
    {
        auto picture = MakeWidget<Picture>(0, 0, 60, 40);
        // The glyph holds a plain pointer; the fixture owns the sheet and outlives the picture.
        picture->Glyph.image = sheet.get();
        Apply(*picture, 12, values);
        picture->handlers.listener = this;
        picture->handlers.onFinish = [this](Control*) { ++finishes; };
        return picture;
    }

    // Paints once after ms milliseconds; the source rectangle drawn, as
    // left, top, right, bottom texels (empty when nothing was drawn).
    std::vector<int> PaintAfter(FrameAnimation& animation, uint32_t ms)
    {
        Clock::Advance(ms);
        // Earlier calls are cleared so that the last DrawTexture belongs to this paint.
        display.ClearCalls();
        animation.Paint();
        const auto draws = display.CallsOf("DrawTexture");
        if (draws.empty()) return {};
        return std::vector<int>(draws.back().ints.begin(), draws.back().ints.begin() + 4);
    }

    // The cell index of a 20 x 20 cell's source rectangle on the 60 x 40 sheet.
    static int Cell(const std::vector<int>& src)
    {
        // The sheet has three cells a row: {0, 20, 20, 40} gives 20 / 20 * 3 + 0 = 3. An empty
        // rectangle, or one not 20 wide, gives -1, which matches no cell.
        if (src.size() != 4 || src[2] - src[0] != 20) return -1;
        return src[1] / 20 * 3 + src[0] / 20;
    }

    TextureCache cache;
    std::unique_ptr<Image> sheet;
    int finishes = 0;
};

// At 10 frames a second an interval is 100 ms, so the fourth paint, at 300 ms, wraps from cell 5
// to cell 1. The final paint comes 250 ms after cell 3 was reached, two whole intervals on: to 5,
// then round to 1.
TEST_F(FrameAnimationTest, PictureStepsThroughItsCells)
{
    // Step 2 from cell 1, three frames, on 3 x 2 cells: 1, 3, 5, looping.
    auto picture = MakePicture({{"Columns", "3"}, {"Rows", "2"}, {"StartPosition", "1"}, {"Step", "2"},
                                {"FrameCount", "3"}, {"FPS", "10"}});
    std::vector<int> cells;
    cells.push_back(Cell(PaintAfter(*picture, 0)));
    for (int i = 0; i < 4; ++i)
        cells.push_back(Cell(PaintAfter(*picture, 100)));
    EXPECT_EQ(cells, (std::vector<int>{1, 3, 5, 1, 3}));
    EXPECT_EQ(PaintAfter(*picture, 0), (std::vector<int>{0, 20, 20, 40}));
    EXPECT_EQ(finishes, 0) << "Repeat 0 loops without end";

    // A late frame catches up on every interval it missed.
    EXPECT_EQ(Cell(PaintAfter(*picture, 250)), 1);
}

TEST_F(FrameAnimationTest, RangesAreHeldInsideTheGrid)
{
    struct Case {
        Values set;
        int columns, rows, start, step, count;
    };
    // A start of 9 is held to 5, the last of six cells, which leaves room for one frame. In the
    // last row step 2 from cell 1 reaches 1, 3 and 5, so a count of 9 becomes 3. A step of 0
    // becomes 1, and a negative count becomes 0, meaning no range.
    const Case cases[] = {
        {{{"Columns", "2"}, {"Rows", "2"}, {"FrameCount", "20"}}, 2, 2, 0, 1, 4},
        {{{"Columns", "0"}, {"Rows", "-3"}, {"FrameCount", "5"}}, 1, 1, 0, 1, 1},
        {{{"Columns", "3"}, {"Rows", "2"}, {"StartPosition", "9"}, {"FrameCount", "4"}}, 3, 2, 5, 1, 1},
        {{{"Columns", "3"}, {"Rows", "2"}, {"StartPosition", "-2"}, {"Step", "0"}, {"FrameCount", "-4"}},
         3, 2, 0, 1, 0},
        {{{"Columns", "3"}, {"Rows", "2"}, {"StartPosition", "1"}, {"Step", "2"}, {"FrameCount", "9"}},
         3, 2, 1, 2, 3},
    };
    for (const Case& c : cases) {
        auto picture = MakePicture(c.set);
        EXPECT_EQ(picture->Columns, c.columns);
        EXPECT_EQ(picture->Rows, c.rows);
        EXPECT_EQ(picture->StartPosition, c.start);
        EXPECT_EQ(picture->Step, c.step);
        EXPECT_EQ(picture->FrameCount, c.count);
    }

    // Count 20 on 2 x 2 plays the four cells.
    auto picture = MakePicture({{"Columns", "2"}, {"Rows", "2"}, {"FrameCount", "20"}, {"FPS", "10"}});
    // These cells are 30 wide, which Cell() rejects, so whole rectangles are compared.
    std::vector<std::vector<int>> drawn;
    drawn.push_back(PaintAfter(*picture, 0));
    for (int i = 0; i < 4; ++i)
        drawn.push_back(PaintAfter(*picture, 100));
    EXPECT_EQ(drawn, (std::vector<std::vector<int>>{
                         {0, 0, 30, 20}, {30, 0, 60, 20}, {0, 20, 30, 40}, {30, 20, 60, 40}, {0, 0, 30, 20}}));
}

// A play fills four paints: cells 0, 1 and 2, then 2 again once expired. Three plays use 12 of the
// 16 paints, and the other four stay on cell 2.
TEST_F(FrameAnimationTest, RepeatPlaysTheRangeAndFinishesOnce)
{
    auto picture = MakePicture({{"Columns", "3"}, {"Rows", "1"}, {"FrameCount", "3"}, {"Repeat", "3"}, {"FPS", "10"}});
    std::vector<int> cells;
    cells.push_back(Cell(PaintAfter(*picture, 0)));
    for (int i = 0; i < 15; ++i)
        cells.push_back(Cell(PaintAfter(*picture, 100)));
    // Each play ends expired on its last frame; the next paint replays it,
    // and after the third the last frame stays.
    EXPECT_EQ(cells, (std::vector<int>{0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(finishes, 1) << "delivered once, not on every later paint";
    EXPECT_FALSE(picture->IsPlaying());
    EXPECT_EQ(picture->GetPlaysDone(), 3);

    // New properties start it again.
    Apply(*picture, 12, {{"Repeat", "1"}});
    EXPECT_EQ(Cell(PaintAfter(*picture, 0)), 0);
    EXPECT_TRUE(picture->IsPlaying());
    // Two paints reach cell 2, the third expires the play and the fourth delivers onFinish; the
    // fifth must not deliver it again.
    for (int i = 0; i < 5; ++i)
        PaintAfter(*picture, 100);
    EXPECT_EQ(finishes, 2);
}

// Expiry and the finish event fall in separate paints. At 20 frames a second the paint at 50 ms
// marks the animation expired, and the next one delivers onFinish although the clock hasn't moved.
TEST_F(FrameAnimationTest, ASingleFrameExpiresAfterOneInterval)
{
    auto picture = MakePicture({{"Columns", "3"}, {"Rows", "2"}, {"StartPosition", "4"}, {"FrameCount", "1"},
                                {"Repeat", "1"}, {"FPS", "20"}});
    EXPECT_EQ(Cell(PaintAfter(*picture, 0)), 4);
    EXPECT_EQ(Cell(PaintAfter(*picture, 50)), 4);
    EXPECT_TRUE(picture->IsExpired());
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(Cell(PaintAfter(*picture, 0)), 4);
    EXPECT_EQ(finishes, 1);
}

// Zero or a negative rate gives no interval to step by, so even 10 seconds leave the first cell in
// place.
TEST_F(FrameAnimationTest, NoPositiveFrameRateNeverAdvances)
{
    for (const char* fps : {"0", "-5"}) {
        auto picture = MakePicture({{"Columns", "3"}, {"Rows", "2"}, {"FrameCount", "6"}, {"FPS", fps}});
        EXPECT_EQ(Cell(PaintAfter(*picture, 0)), 0);
        EXPECT_EQ(Cell(PaintAfter(*picture, 10000)), 0) << fps;
        // A positive rate plays.
        picture->FPS = 10;
        picture->Play();
        EXPECT_EQ(Cell(PaintAfter(*picture, 0)), 0);
        EXPECT_EQ(Cell(PaintAfter(*picture, 100)), 1) << fps;
    }
}

TEST_F(FrameAnimationTest, WithoutARangeTheGlyphIsDrawnWhole)
{
    auto picture = MakePicture({{"Columns", "3"}, {"Rows", "2"}, {"FrameCount", "0"}});
    EXPECT_EQ(PaintAfter(*picture, 0), (std::vector<int>{0, 0, 60, 40}));
    EXPECT_FALSE(picture->IsPlaying());
    // A grid emptied in code counts as one cell.
    picture->Columns = 0;
    picture->Rows = 0;
    picture->FrameCount = 2;
    // These fields skipped the limits that applying properties imposes, so painting itself has to
    // cope with zero columns and rows. The single cell then spans the whole image.
    EXPECT_EQ(PaintAfter(*picture, 0), (std::vector<int>{0, 0, 60, 40}));
}

TEST_F(FrameAnimationTest, ARangeSetBackwardsRunsBackwards)
{
    auto picture = MakePicture({{"Columns", "3"}, {"Rows", "2"}, {"FrameCount", "3"}, {"FPS", "10"}});
    // Play() begins the range with the new fields. Three frames from cell 5 with step -2 visit 5,
    // 3 and 1, all inside the grid, then wrap to 5.
    picture->StartPosition = 5;
    picture->Step = -2;
    picture->Play();
    std::vector<int> cells;
    cells.push_back(Cell(PaintAfter(*picture, 0)));
    for (int i = 0; i < 3; ++i)
        cells.push_back(Cell(PaintAfter(*picture, 100)));
    EXPECT_EQ(cells, (std::vector<int>{5, 3, 1, 5}));
}

// Sprite atlases read from JSON files in a scratch folder.
class AnimationTest : public FrameAnimationTest {
protected:
    void SetUp() override
    {
        FrameAnimationTest::SetUp();
        image = folder.Write("atlas.png", TempFolder::Read(std::string(MORV_SOURCE_DIR) +
                                                            "/tests/Vexo/display/fixtures/pictures/rgb.png"));
    }

    // An atlas over the 9 x 9 picture with frames {name, x, y, offset x}.
    std::string WriteAtlas(const std::string& file, const std::vector<std::pair<std::string, int>>& frames,
                           bool meta = true)
    {
        // Each pair gives a name and an x. The rest is fixed or derived: y 0, size 3 x 3, offset x
        // + 1 and 2, so {"b", 3} gets the offset 4, 2.
        std::string json = "{\"frames\": [";
        for (size_t i = 0; i < frames.size(); ++i) {
            const int x = frames[i].second;
            json += (i ? ", " : "") + std::string("{\"filename\": \"") + frames[i].first +
                    "\", \"frame\": {\"x\": " + std::to_string(x) + ", \"y\": 0, \"w\": 3, \"h\": 3}, " +
                    "\"spriteSourceSize\": {\"x\": " + std::to_string(x + 1) + ", \"y\": 2}}";
        }
        json += "]";
        // Without meta both the image name and the atlas size are absent.
        if (meta) json += ", \"meta\": {\"image\": \"" + image + "\", \"size\": {\"w\": 9, \"h\": 9}}";
        json += "}";
        return folder.Write(file, json);
    }

    RefPtr<Animation> MakeAnimation(const std::string& jsonFile)
    {
        auto animation = MakeWidget<Animation>(10, 20, 50, 50);
        animation->JsonFile = jsonFile;
        animation->LoadAtlas();
        return animation;
    }

    TempFolder folder;
    std::string image;
};

// Frames are sorted by name, not kept in file order: b, a, c, a becomes a, b, c, and the second a,
// at x 6, is dropped. Positions and sizes are stored as fractions of the 9 x 9 atlas, so x 3 is 3
// / 9, while offsets stay in pixels.
TEST_F(AnimationTest, FramesPlayInNameOrder)
{
    auto animation = MakeAnimation(WriteAtlas("run.json", {{"b", 3}, {"a", 0}, {"c", 6}, {"a", 6}}));
    const auto& frames = animation->GetFrames();
    ASSERT_EQ(frames.size(), 3u) << "of equal names the first counts";
    EXPECT_EQ(frames[0].name, "a");
    EXPECT_FLOAT_EQ(frames[0].x, 0.0f);
    EXPECT_EQ(frames[1].name, "b");
    EXPECT_FLOAT_EQ(frames[1].x, 3.0f / 9.0f);
    EXPECT_FLOAT_EQ(frames[1].width, 3.0f / 9.0f);
    EXPECT_EQ(frames[1].offsetX, 4);
    EXPECT_EQ(frames[1].offsetY, 2);
    ASSERT_NE(animation->Glyph.image, nullptr);
    EXPECT_EQ(animation->Glyph.image, cache.Find(image));

    // Two of the three frames are in range, so the third paint is back at a and c isn't drawn.
    animation->FrameCount = 2;
    animation->FPS = 10;
    std::vector<std::vector<int>> drawn;
    for (uint32_t ms : {0u, 100u, 100u}) {
        PaintAfter(*animation, ms);
        const auto draws = display.CallsOf("DrawTexture");
        ASSERT_EQ(draws.size(), 1u);
        drawn.push_back(draws[0].ints);
    }
    // Source texels, then the destination at the frame's offset.
    EXPECT_EQ(drawn[0], (std::vector<int>{0, 0, 3, 3, 10 + 1, 20 + 2, 10 + 4, 20 + 5}));
    EXPECT_EQ(drawn[1], (std::vector<int>{3, 0, 6, 3, 10 + 4, 20 + 2, 10 + 7, 20 + 5}));
    EXPECT_EQ(drawn[2], drawn[0]);
}

// A failed load empties the frames and still records the file name, but keeps the image. All four
// files are tried on the same animation, so the first image has to survive each of them.
TEST_F(AnimationTest, ABadAtlasLeavesNoFrames)
{
    auto animation = MakeAnimation(WriteAtlas("good.json", {{"a", 0}, {"b", 3}}));
    ASSERT_EQ(animation->GetFrames().size(), 2u);
    Image* atlas = animation->Glyph.image;

    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"no meta", WriteAtlas("nometa.json", {{"a", 0}}, false)},
        {"not JSON", folder.Write("text.json", "frames: none")},
        {"missing", folder / "missing.json"},
        {"empty file", folder.Write("empty.json", "")},
    };
    for (const Case& c : cases) {
        animation->JsonFile = c.file;
        animation->LoadAtlas();
        EXPECT_TRUE(animation->GetFrames().empty()) << c.what;
        EXPECT_EQ(animation->Glyph.image, atlas) << c.what << ": the earlier atlas image stays";
        EXPECT_EQ(animation->GetLoadedName(), c.file);
        animation->FrameCount = 2;
        EXPECT_EQ(PaintAfter(*animation, 100), (std::vector<int>{0, 0, 9, 9})) << "drawn whole";
    }

    // A size of 0 gives the image but no frames to divide by it.
    animation->JsonFile = folder.Write("nosize.json", "{\"frames\": [{\"filename\": \"a\", \"frame\": {\"w\": 3}}], "
                                                      "\"meta\": {\"image\": \"" + image + "\"}}");
    animation->LoadAtlas();
    EXPECT_TRUE(animation->GetFrames().empty());
    EXPECT_EQ(animation->Glyph.image, atlas);

    // No file: no image either.
    animation->JsonFile.clear();
    animation->LoadAtlas();
    EXPECT_EQ(animation->Glyph.image, nullptr);
}

TEST_F(AnimationTest, PropertiesLoadTheAtlasRelativeToTheCurrentFolder)
{
    WriteAtlas("walk.json", {{"w1", 0}, {"w2", 3}, {"w3", 6}});
    // The relative name is resolved while properties are applied, so the folder can be popped
    // right after. Without the pop the changed folder would carry over into later tests.
    FileSystem::PushDirectory();
    FileSystem::EnterFileDirectory(folder / "walk.json");
    auto animation = MakeWidget<Animation>(0, 0, 20, 20);
    Apply(*animation, 18, {{"JsonFile", "walk.json"}, {"FrameCount", "9"}, {"StartPosition", "1"}});
    FileSystem::PopDirectory();
    EXPECT_EQ(animation->JsonFile, "walk.json");
    EXPECT_EQ(animation->GetFrames().size(), 3u);
    // The atlas must be loaded before the range is held: three frames with start 1 leave frames 1
    // and 2, so 9 becomes 2.
    EXPECT_EQ(animation->FrameCount, 2) << "held to the frames";

    ControlManager manager;
    YRProject project(&manager);
    YRObject object(&project, animation.Get(), 18, "walk");
    EXPECT_EQ(object.PropertyNamed("JsonFile")->GetKind(), PROP_FILE);
    const Strings tail = {"Hint", "FPS", "StartPosition", "Step", "FrameCount", "Repeat", "JsonFile"};
    // One name more than the list holds is asked for, so a property registered after JsonFile
    // would fail the comparison.
    EXPECT_EQ(PropertyNamesFrom(object, "Hint", tail.size() + 1), tail);

    // An atlas that gives no frames leaves no range.
    Apply(*animation, 18, {{"JsonFile", ""}, {"FrameCount", "3"}});
    EXPECT_EQ(animation->FrameCount, 0);
}

// Extra entries, scale and rotated, do no harm. z lies at 50 / 100 and 25 / 50 with size 10 / 100
// and 5 / 50, and its offset may be negative. y has no rectangle but still counts, with width 0,
// and sorts ahead of z.
TEST(AnimationAtlasTest, ReadsOnlyWhatItNeeds)
{
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(
        "{\"meta\": {\"image\": \"x.png\", \"size\": {\"w\": 100, \"h\": 50}, \"scale\": \"1\"},"
        " \"frames\": [{\"filename\": \"z\", \"frame\": {\"x\": 50, \"y\": 25, \"w\": 10, \"h\": 5},"
        " \"rotated\": false, \"spriteSourceSize\": {\"x\": -3, \"y\": 7}}, {\"filename\": \"y\"}]}"));
    std::string image;
    std::vector<Animation::Frame> frames;
    ASSERT_TRUE(Animation::ReadAtlas(root, image, frames));
    EXPECT_EQ(image, "x.png");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].name, "y");
    EXPECT_FLOAT_EQ(frames[0].width, 0.0f);
    EXPECT_EQ(frames[1].name, "z");
    EXPECT_FLOAT_EQ(frames[1].x, 0.5f);
    EXPECT_FLOAT_EQ(frames[1].y, 0.5f);
    EXPECT_FLOAT_EQ(frames[1].width, 0.1f);
    EXPECT_FLOAT_EQ(frames[1].height, 0.1f);
    EXPECT_EQ(frames[1].offsetX, -3);
    EXPECT_EQ(frames[1].offsetY, 7);

    // image and frames still hold the first result, so this also shows that a failed read clears
    // both.
    MarkupNode bare;
    ASSERT_TRUE(JsonDocument(&bare).Parse("{\"frames\": [{\"filename\": \"a\"}]}"));
    EXPECT_FALSE(Animation::ReadAtlas(bare, image, frames));
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(frames.empty());
}

}  // namespace
