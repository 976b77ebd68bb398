// The fonts of every layout in the packed media archive. A list that shows
// its header names the header's font: without it the header takes the rows'
// font as the reader leaves it, not the one the layout means for it at each
// window size. The font style flags, as the layout reader takes them: written in hexadecimal, with no bit the reader
// does not know and a horizontal alignment it has. A flag written as the
// decimal form of the meant value ("800" for 0x320, "768" for 0x300) reads as
// stray bits that silently slant, underline, outline or shift the text.

#include "Vexo/files/filesystem.h"
#include "Vexo/files/zipfilesystem.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/textstyle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Bold, underline, italic, outline, horizontal alignment, shadow, vertical
// alignment.
constexpr uint32_t kKnownFontBits = 0x37f;

struct FlagUse {
    std::string where;  // object name / font element
    std::string text;
};

void CollectFlags(const MarkupNode& node, const std::string& object, std::vector<FlagUse>& out)
{
    std::string name = object;
    for (const MarkupNode& child : node.Children()) {
        if (child.Name() == "Name" && node.Name() == "Object")
            name = child.Value();
    }
    for (const MarkupNode& child : node.Children()) {
        if (child.Name() == "Flags" && node.Name() != "Object" && node.Name() != "Property")
            out.push_back({name + "/" + node.Name(), child.Value()});
        else
            CollectFlags(child, name, out);
    }
}

const MarkupNode* ChildNamed(const MarkupNode& node, const char* name)
{
    for (const MarkupNode& child : node.Children()) {
        if (child.Name() == name)
            return &child;
    }
    return nullptr;
}

// Every object of a layout: name, type and property node.
struct LayoutObject {
    std::string name;
    std::string type;
    const MarkupNode* properties = nullptr;
};

void CollectObjects(const MarkupNode& node, std::vector<LayoutObject>& out)
{
    for (const MarkupNode& child : node.Children()) {
        if (child.Name() == "Object") {
            const MarkupNode* name = ChildNamed(child, "Name");
            const MarkupNode* type = ChildNamed(child, "Type");
            out.push_back({name ? name->Value() : std::string(), type ? type->Value() : std::string(),
                           ChildNamed(child, "Property")});
        }
        CollectObjects(child, out);
    }
}

class LayoutFontFlagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!archive.MountArchive(MEDIA_ARCHIVE, "media", nullptr))
            GTEST_SKIP() << "media.zip not built";
        FileSystem::Set(&archive);
    }
    void TearDown() override { FileSystem::Set(nullptr); }

    ZipFileSystem archive;
};

TEST_F(LayoutFontFlagsTest, EveryFlagHasOnlyBitsTheReaderKnows)
{
    int layouts = 0;
    int flags = 0;
    for (const std::string& key : archive.EntryKeys()) {
        if (key.size() < 4 || key.compare(key.size() - 4, 4, ".xml") != 0)
            continue;
        MarkupNode root;
        ASSERT_TRUE(root.LoadFile(key)) << key;
        std::vector<FlagUse> uses;
        CollectFlags(root, std::string(), uses);
        if (uses.empty())
            continue;
        ++layouts;
        for (const FlagUse& use : uses) {
            SCOPED_TRACE(key + " " + use.where + " flags " + use.text);
            ++flags;
            uint32_t value = 0;
            ASSERT_TRUE(Property::ParseHex(use.text, value));
            EXPECT_EQ(value & ~kKnownFontBits, 0u) << "bits the reader ignores";
            TextStyle style;
            style.SetFlags(value);
            EXPECT_LE(style.hAlign, TextStyle::AlignCenter) << "no such horizontal alignment";
            EXPECT_EQ(style.GetFlags(), value);
        }
    }
    // The archive's screens carry their fonts: a walk that found none read
    // nothing.
    EXPECT_GT(layouts, 40);
    EXPECT_GT(flags, 1000);
}

TEST_F(LayoutFontFlagsTest, EveryShownListHeaderNamesItsFont)
{
    constexpr const char* kListType = "8";
    int lists = 0;
    for (const std::string& key : archive.EntryKeys()) {
        if (key.size() < 4 || key.compare(key.size() - 4, 4, ".xml") != 0)
            continue;
        MarkupNode root;
        ASSERT_TRUE(root.LoadFile(key)) << key;
        std::vector<LayoutObject> objects;
        CollectObjects(root, objects);
        for (const LayoutObject& object : objects) {
            if (object.type != kListType || !object.properties)
                continue;
            const MarkupNode* shown = ChildNamed(*object.properties, "ShowHeader");
            if (!shown || shown->Value() != "true")
                continue;
            ++lists;
            EXPECT_NE(ChildNamed(*object.properties, "HeaderFont"), nullptr) << key << " " << object.name;
        }
    }
    EXPECT_GT(lists, 20);
}

}  // namespace
