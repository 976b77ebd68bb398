/*
 * Checks the two stored forms of a Property: the one-line text that SetText parses and GetText
 * prints, and the binary record that WriteBinary and ReadBinary exchange. The text cases give a
 * property a starting value, parse new input over it and compare the normalised text. The record
 * cases build the expected bytes by hand, compare them as hex, then read them back and also try
 * shortened copies. Between the two, glyph tests use a real image cache, because a glyph's text
 * refers to its image by address.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrtypename.h"
#include "hexbytes.h"
#include "layoutfixture.h"

namespace {

// Text forms --------------------------------------------------------------

struct TextCase {
    const char* what;
    // A plain integer rather than an enum type, so that the table can also pass 42, which is no
    // known kind.
    int32_t kind;
    const char* before; // the property's text before (sets its value)
    const char* input;  // the text parsed
    const char* after;  // the normalised text
};

// The test body below runs once per TextCase, so a new parsing rule needs only a new row in the
// table.
class PropertyFromText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PropertyFromText, ParsesAndRewritesTheText)
{
    const TextCase& c = GetParam();
    // The starting text goes through the same kind-specific parsing as the input. It matters for
    // rows where the input holds no value: there the result must still be this one.
    Property p("P", c.before, c.kind);
    p.SetText(c.input);
    EXPECT_EQ(p.GetText(), c.after) << c.what;
}

// Expected texts are compared character by character, so the printed digits are part of the
// contract: 12 prints as 12.000001 while 0.5 prints as 0.500000. Failed parses differ by kind: a
// number or colour keeps its old value, while an incomplete font or glyph leaves the defaults
// untouched. The glyph row with eight fields shows that nothing is taken in part, since its
// leading 0.5 does not appear in the result. A flip of 7 comes back as 3, the largest value two
// bits hold.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PropertyFromText,
    ::testing::Values(
        TextCase{"int stops at the first non-digit", PROP_INT, "0", "5abc", "5"},
        TextCase{"int keeps its value for no number", PROP_INT, "7", "abc", "7"},
        TextCase{"int skips leading blanks and takes a sign", PROP_INT, "0", "  -12 x", "-12"},
        TextCase{"int too large is held at the limit", PROP_INT, "0", "99999999999", "2147483647"},
        TextCase{"bool is case-sensitive", PROP_BOOL, "true", "True", "false"},
        TextCase{"bool takes the first word", PROP_BOOL, "false", "true and more", "true"},
        TextCase{"bool unchanged by blanks", PROP_BOOL, "true", "   ", "true"},
        TextCase{"float 0.1", PROP_FLOAT, "0", "0.1", "0.100001"},
        TextCase{"float 0.5", PROP_FLOAT, "0", "0.5", "0.500000"},
        TextCase{"float 12", PROP_FLOAT, "0", "12", "12.000001"},
        TextCase{"float just below a half", PROP_FLOAT, "0", "0.4999996", "0.500000"},
        TextCase{"float keeps its value for no number", PROP_FLOAT, "0.25", "x", "0.250001"},
        TextCase{"colour", PROP_COLOR, "0", "ff0000ff", "ff0000ff"},
        TextCase{"colour keeps its value for no number", PROP_COLOR, "ff0000ff", "zz", "ff0000ff"},
        TextCase{"string is the whole text", PROP_STRING, "", "  two words ", "  two words "},
        TextCase{"file name is the whole text", PROP_FILE, "", "snd/click.wav", "snd/click.wav"},
        TextCase{"lines drop CR", PROP_LINES, "", "a\r\nb\r\n", "a\nb"},
        TextCase{"font with blanks in the face", PROP_FONT, "", "Times%New%Roman 14 ffffffff ff000000 1",
                 "Times%New%Roman 14 ffffffff ff000000 1"},
        TextCase{"font with an empty face", PROP_FONT, "", " 9 ffffffff ff000000 0", " 9 ffffffff ff000000 0"},
        TextCase{"font needs all four numbers", PROP_FONT, "", "Arial 14 ffffffff", " 12 ffffffff ff000000 0"},
        TextCase{"font without a blank is ignored", PROP_FONT, "", "Arial", " 12 ffffffff ff000000 0"},
        TextCase{"glyph needs all nine fields", PROP_GLYPH, "", "0.5 0.5 1 1 2 ffffffff 0 1",
                 "0.000000 0.000000 1.000000 1.000000 0 ffffffff 0 0 0.00"},
        TextCase{"glyph options, tint, flip and rotation", PROP_GLYPH, "",
                 "0.25 0.5 0.5 0.25 6 80ff0000 0 7 -45.5",
                 "0.250001 0.500000 0.500000 0.250001 6 80ff0000 0 3 -45.50"},
        TextCase{"unknown kind leaves the text", 42, "", "anything", "anything"},
        TextCase{"no kind leaves the text", PROP_NONE, "", "anything", "anything"}));

// GetText must agree with the value given to each typed constructor, without any parsing before
// it.
TEST(PropertyText, ConstructorsPrintTheirValues)
{
    EXPECT_EQ(Property("P", 0.1f).GetText(), "0.100001");
    EXPECT_EQ(Property("P", 12).GetText(), "12");
    EXPECT_EQ(Property("P", true).GetText(), "true");
    EXPECT_EQ(Property("P", "text").GetText(), "text");
    // A string literal converts to bool more readily than to std::string, so this guards the
    // overload choice: the kind must be a string, not a bool holding true.
    EXPECT_EQ(Property("P", "text").GetKind(), PROP_STRING);
    // Packed colours print alpha first and red last, so opaque red is ff0000ff. Below, 2 x 255 =
    // 510 = 0x1fe leaves fe in the red byte and carries 01 into green.
    EXPECT_EQ(Property("P", Color(1, 0, 0, 1)).GetText(), "ff0000ff");
    // Packing does not clamp: 2 x 255 spills into the green byte.
    EXPECT_EQ(Property("P", Color(2, 0, 0, 1)).GetText(), "ff0001fe");
    EXPECT_EQ(Property("P", Glyph()).GetText(), "0.000000 0.000000 1.000000 1.000000 0 ffffffff 0 0 0.00");
    EXPECT_EQ(Property("P", TextStyle()).GetText(), " 12 ffffffff ff000000 0");
    EXPECT_EQ(Property("P", PropertyEnum({"A", "B"}, -1)).GetText(), "");
    EXPECT_EQ(Property("P", PropertyEnum({"A", "B"}, 1)).GetText(), "B");
    // An index past the names prints nothing rather than reading past them.
    EXPECT_EQ(Property("P", PropertyEnum({"A", "B"}, 5)).GetText(), "");
}

// Blanks separate the fields of a font's text, so blanks inside the face are written as % and must
// turn back into blanks when read.
TEST(PropertyText, FontRoundTripsThroughItsText)
{
    TextStyle font;
    font.face = "Times New Roman";
    font.size = 14;
    font.bold = true;
    Property p("Font", font);
    EXPECT_EQ(p.GetText(), "Times%New%Roman 14 ffffffff ff000000 1");
    Property back("Font", p.GetText(), PROP_FONT);
    EXPECT_EQ(back.GetFont(), font);

    TextStyle parsed;
    // The last field is a set of flags: 41 is 32 + 8 + 1, and bit 0 is the bold flag that printed
    // as 1 above. The shadow colour 80000000 has alpha 0x80, hence 128/255 below.
    ASSERT_TRUE(Property::ParseFont("Arial 20 ff0000ff 80000000 41", parsed));
    EXPECT_EQ(parsed.face, "Arial");
    EXPECT_EQ(parsed.size, 20);
    EXPECT_EQ(parsed.textColor, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(parsed.shadowColor.a, 128.0f / 255.0f);
    EXPECT_TRUE(parsed.bold);
    EXPECT_TRUE(parsed.shadow);
}

TEST(PropertyText, TextCountsUpToItsFirstNul)
{
    Property p("P", 0);
    // The literal is split because "\05" would be read as a single octal escape. The explicit
    // length 3 keeps the NUL and the 5 in the string, so a parser that went by length alone could
    // see past the 4.
    p.SetText(std::string("4\0" "5", 3));
    EXPECT_EQ(p.GetInt(), 4);
    Property s("S", "");
    s.SetText(std::string("ab\0cd", 5));
    EXPECT_EQ(s.GetString(), "ab");
}

// Lines are joined by a newline without one at the end. Enums match the first word against their
// names, case-sensitively.
TEST(PropertyText, LinesAndEnumsRoundTrip)
{
    StringList lines;
    lines.Add("a");
    lines.Add("b");
    Property p("Lines", lines);
    EXPECT_EQ(p.GetText(), "a\nb");
    Property back("Lines", p.GetText(), PROP_LINES);
    ASSERT_EQ(back.GetLines().Count(), 2);
    EXPECT_EQ(back.GetLines()[1], "b");

    Property e("Bevel", PropertyEnum({"BEVEL_NONE", "BEVEL_RAISED"}, 0));
    e.SetText("BEVEL_RAISED extra");
    EXPECT_EQ(e.GetEnum().index, 1);
    // Unlike an int, which keeps its old value on bad input, an enum given an unknown name loses
    // its selection: index 1 becomes -1 and the text becomes empty.
    e.SetText("bevel_raised");
    EXPECT_EQ(e.GetEnum().index, -1);
    EXPECT_EQ(e.GetText(), "");
}

TEST(PropertyText, CopiesKeepEveryField)
{
    Glyph g;
    g.x = 0.5f;
    g.Stretch = true;
    Property a("G", g);
    Property b = a;
    EXPECT_EQ(b.GetName(), "G");
    EXPECT_EQ(b.GetGlyph(), g);
    EXPECT_EQ(b.GetText(), a.GetText());
    // From here b has been moved from, so the comparison uses a, which the copy left independent.
    Property c = std::move(b);
    EXPECT_EQ(c.GetText(), a.GetText());
}

// The long and short names are separate spellings, not one derived from the other: type 6 is
// YR_Scrollbar but ScrollBar. Numbers outside the table, such as -1 and 19, give an empty string.
TEST(YRTypeNames, KeepTheirHistoricSpellings)
{
    EXPECT_EQ(YRTypeName::Long(6), "YR_Scrollbar");
    EXPECT_EQ(YRTypeName::Long(7), "YR_Trackbar");
    EXPECT_EQ(YRTypeName::Long(8), "YR_Listbox");
    EXPECT_EQ(YRTypeName::Short(6), "ScrollBar");
    EXPECT_EQ(YRTypeName::Short(0), "Button");
    EXPECT_EQ(YRTypeName::Long(18), "YR_Animation");
    EXPECT_EQ(YRTypeName::Long(17), "YR_HTMLViewer");
    EXPECT_EQ(YRTypeName::Long(-1), "");
    EXPECT_EQ(YRTypeName::Short(19), "");
}

// Glyph images ------------------------------------------------------------

class GlyphImages : public LayoutFixture {};

// The seventh field of a glyph's text is the image's address in hex. Reading it must look the
// address up among the cache's images, which is why the copy gets the very same pointer back.
TEST_F(GlyphImages, TextNamesOnlyImagesTheCacheHolds)
{
    Image* image = cache_.Acquire(CopyPicture("rgba16.png", "a.png"));
    ASSERT_NE(image, nullptr);
    Glyph g;
    g.image = image;
    Property p("G", g);
    Property copy("G", p.GetText(), PROP_GLYPH);
    EXPECT_EQ(copy.GetGlyph().image, image);

    // An address that is not an image of the cache gives no image.
    char forged[128];
    // All nine fields are present, so the text is not turned down for its shape and the image
    // lookup decides. The address points into the local glyph, where no Image lives. PRIxPTR
    // prints a uintptr_t at the right width on each platform.
    std::snprintf(forged, sizeof forged, "0 0 1 1 0 ffffffff %" PRIxPTR " 0 0", reinterpret_cast<uintptr_t>(&g) + 16);
    Property bad("G", forged, PROP_GLYPH);
    EXPECT_EQ(bad.GetGlyph().image, nullptr);
    EXPECT_EQ(bad.GetText(), "0.000000 0.000000 1.000000 1.000000 0 ffffffff 0 0 0.00");
}

// Building a Property from a glyph has a side effect on the shared image: one with an alpha
// channel is switched to blend mode 1, one without is left alone.
TEST_F(GlyphImages, AnImageWithAlphaBlends)
{
    Image* alpha = cache_.Acquire(CopyPicture("rgba16.png", "alpha.png"));
    Image* opaque = cache_.Acquire(CopyPicture("rgb.png", "opaque.png"));
    ASSERT_TRUE(alpha && opaque);
    ASSERT_TRUE(alpha->HasAlpha());
    ASSERT_FALSE(opaque->HasAlpha());
    // Both start from mode 0, so a 1 found later can only come from the properties built below.
    alpha->SetBlendMode(0);
    opaque->SetBlendMode(0);
    Glyph g;
    g.image = alpha;
    (void)Property("G", g);
    g.image = opaque;
    (void)Property("G", g);
    EXPECT_EQ(alpha->GetBlendMode(), 1);
    EXPECT_EQ(opaque->GetBlendMode(), 0);
}

// Binary records ------------------------------------------------------------

std::string Written(const Property& p)
{
    ByteSink sink;
    p.WriteBinary(sink);
    // Records contain zero bytes. The iterator pair copies by length, so the string holds the
    // whole record and can be cut at any byte.
    return std::string(sink.Bytes().begin(), sink.Bytes().end());
}

// Pairs a property with the exact record it must produce.
struct RecordCase {
    const char* what;
    Property property;
    std::string bytes;
};

// Shared by the layout test and the truncation test, so a row added here is also tried at each
// shorter length.
std::vector<RecordCase> RecordCases()
{
    Glyph g;
    g.x = 0.5f;
    g.Stretch = true;
    g.tint = Color(0.2f, 0.3f, 0.4f, 0.5f);
    g.flip = 2;
    g.rotation = -90.0f;
    TextStyle font;
    font.face = "Arial";
    font.size = 14;
    font.underline = true;
    StringList lines;
    // The empty second line shows that lines are stored as a count followed by strings, so an
    // empty one is not lost.
    lines.Add("x");
    lines.Add("");
    // A record is the name, the kind as an int, then the value in that kind's own layout. The font
    // ends with its flags, where underline is 2. In the glyph, rotation has the top 14 bits, so
    // -90 is stored there as 16384 - 90 = 16294, and the bits shifted out at the top are only its
    // sign.
    return {
        {"int", Property("I", -2), LayoutBytes().Str("I").Int(0).Int(-2).Bytes()},
        {"float", Property("F", 0.25f), LayoutBytes().Str("F").Int(1).Float(0.25f).Bytes()},
        {"bool", Property("B", true), LayoutBytes().Str("B").Int(2).Int(1).Bytes()},
        {"string", Property("S", "hi"), LayoutBytes().Str("S").Int(3).Str("hi").Bytes()},
        {"lines", Property("L", lines), LayoutBytes().Str("L").Int(4).Int(2).Str("x").Str("").Bytes()},
        {"enum", Property("E", PropertyEnum({"A", "B"}, 1)),
         LayoutBytes().Str("E").Int(5).Int(2).Str("A").Str("B").Int(1).Bytes()},
        {"colour", Property("C", Color(1, 0.5f, 0, 1)),
         LayoutBytes().Str("C").Int(6).Float(1).Float(0.5f).Float(0).Float(1).Bytes()},
        {"font", Property("T", font),
         LayoutBytes().Str("T").Int(7).Str("Arial").Int(14).Float(1).Float(1).Float(1).Float(1)
             .Float(0).Float(0).Float(0).Float(1).Int(2).Bytes()},
        // Options: Stretch (2), alpha 0.5 -> 127 in bits 8-15, flip 2 in bits
        // 16-17, rotation -90 in bits 18-31.
        {"glyph", Property("G", g),
         LayoutBytes().Str("G").Int(8).Float(0.5f).Float(0).Float(1).Float(1)
             .Int(static_cast<int32_t>(2u | 127u << 8 | 2u << 16 | static_cast<uint32_t>(-90) << 18)).Str("").Bytes()},
    };
}

TEST(PropertyBinary, RecordsHaveTheFileLayoutAndReadBack)
{
    for (const RecordCase& c : RecordCases()) {
        const std::string bytes = Written(c.property);
        // Comparing hex keeps a failure readable, since the raw bytes are mostly unprintable.
        EXPECT_EQ(ToHex(bytes), ToHex(c.bytes)) << c.what;
        ByteSource in(bytes.data(), bytes.size());
        Property back;
        ASSERT_TRUE(back.ReadBinary(in)) << c.what;
        EXPECT_EQ(back.GetName(), c.property.GetName()) << c.what;
        EXPECT_EQ(back.GetKind(), c.property.GetKind()) << c.what;
        if (c.property.GetKind() != PROP_GLYPH) { // the binary glyph keeps only the tint's alpha
            EXPECT_EQ(back.GetText(), c.property.GetText()) << c.what;
        }
        // The reader must stop exactly at the record's end; in a file, leftover or extra bytes
        // would shift whatever follows.
        EXPECT_EQ(in.Remaining(), 0u) << c.what;
    }
}

// Rotation loses its fraction and whole turns but keeps its sign: 450.7 becomes 450 and then 90,
// and -725 becomes -5. Alpha is cut to a byte, so 0.5 x 255 = 127.5 is stored as 127.
TEST(PropertyBinary, GlyphOptionsRoundTrip)
{
    struct {
        float rotation;
        float alpha;
        float rotationBack;
        float alphaBack;
    } cases[] = {
        {-90.0f, 1.0f, -90.0f, 1.0f},
        {450.7f, 0.5f, 90.0f, 127.0f / 255.0f},
        {-725.0f, 0.0f, -5.0f, 0.0f},
        {0.0f, 2.0f, 0.0f, 1.0f}, // alpha above 1 is held to 255, not spilled into the flip
    };
    for (const auto& c : cases) {
        Glyph g;
        g.rotation = c.rotation;
        g.tint = Color(0.1f, 0.2f, 0.3f, c.alpha);
        g.flip = 1;
        g.Brightness = true;
        const std::string bytes = Written(Property("G", g));
        ByteSource in(bytes.data(), bytes.size());
        Property back;
        ASSERT_TRUE(back.ReadBinary(in));
        const Glyph& r = back.GetGlyph();
        EXPECT_EQ(r.rotation, c.rotationBack) << c.rotation;
        EXPECT_FLOAT_EQ(r.tint.a, c.alphaBack) << c.rotation;
        // Only alpha is in the record, so red reads back as 1 although 0.1 was written.
        EXPECT_EQ(r.tint.r, 1.0f);
        EXPECT_EQ(r.flip, 1);
        EXPECT_TRUE(r.Brightness);
        EXPECT_FALSE(r.Stretch);
    }
}

// The name is made relative to the current directory, and the kind is stored as 3, the same as a
// plain string.
TEST(PropertyBinary, FileNamesAreWrittenAsRelativeStrings)
{
    TempFolder folder;
    FileSystem::PushDirectory();
    FileSystem::Get()->SetCurrentDirectory(folder.Path().c_str());
    Property p("OnSoundName", folder / "sounds/Click.wav", PROP_FILE);
    // Must run before PopDirectory: the relative form depends on the directory set above.
    const std::string bytes = Written(p);
    FileSystem::PopDirectory();
    EXPECT_EQ(ToHex(bytes), ToHex(LayoutBytes().Str("OnSoundName").Int(3).Str("sounds/Click.wav").Bytes()));
}

// A record is accepted whole or not at all. The inner loop offers every shorter length, from
// nothing up to one byte missing.
TEST(PropertyBinary, CutOrCorruptRecordsAreRefused)
{
    for (const RecordCase& c : RecordCases()) {
        const std::string bytes = Written(c.property);
        for (size_t n = 0; n < bytes.size(); ++n) {
            ByteSource in(bytes.data(), n);
            Property back;
            EXPECT_FALSE(back.ReadBinary(in)) << c.what << " cut at " << n;
        }
    }
    for (int32_t kind : {-1, 10, 0x7fffffff}) {
        const std::string bytes = LayoutBytes().Str("X").Int(kind).Int(0).Bytes();
        ByteSource in(bytes.data(), bytes.size());
        Property back;
        EXPECT_FALSE(back.ReadBinary(in)) << kind;
    }
    // A list count far beyond the data makes only the lines that are there.
    const std::string huge = LayoutBytes().Str("L").Int(4).Int(0x7fffffff).Str("a").Bytes();
    ByteSource in(huge.data(), huge.size());
    Property back;
    EXPECT_FALSE(back.ReadBinary(in));
    // An enum index its names cannot back selects nothing.
    const std::string enumBytes = LayoutBytes().Str("E").Int(5).Int(1).Str("A").Int(9).Bytes();
    // The same Property that just refused a record is used again; an earlier failure must not
    // spoil a later read. An out-of-range index is not a broken record, so the read itself
    // succeeds.
    ByteSource enumIn(enumBytes.data(), enumBytes.size());
    ASSERT_TRUE(back.ReadBinary(enumIn));
    EXPECT_EQ(back.GetEnum().index, -1);
}

} // namespace
