/*
 * Saves and loads projects in the binary and the XML form and compares bytes, property texts and
 * widget fields. Saving walks the controls attached to the manager from back to front, so a
 * project must be attached before its objects reach a file; loading creates new objects, appends
 * them and leaves them unattached. Desktop and cursor belong to the manager, not to a project, and
 * their records act on those shared controls. A binary load takes effect as a whole or not at all,
 * and the load report holds the error text and the counts of skipped objects and dropped
 * properties. Most expected files are put together by LayoutBytes, so its calls show the record
 * layout.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Vexo/display/bytesink.h"
#include "Vexo/display/image.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/widgets/bitpanel.h"
#include "hexbytes.h"
#include "layoutfixture.h"

namespace {

// Adds a fully filled probe and an in-memory save to the common fixture. Both helpers leave
// attaching to the caller, and SavedBinary returns no objects for a project that is not attached.
class ProjectFiles : public LayoutFixture {
protected:
    // A probe object holding a value of every kind away from its default.
    YRObject* AddFullProbe(YRProject& project, const std::string& name, Image* image)
    {
        std::unique_ptr<YRObject> object = YRObject::Create(&project, kProbeType, name);
        // The fields are set on the widget alone, without RebuildProperties. Saving therefore has
        // to pick up the widget's present state, not the list made at creation.
        ProbeWidget* w = Probe(object.get());
        w->Left = 11;
        w->Top = 22;
        w->Width = 33;
        w->Height = 44;
        w->Enabled = false;
        // Angle brackets and an ampersand must be escaped in XML to come back unchanged.
        w->Hint = "a <hint> & more";
        w->Scale = 0.75f;
        // Blanks at both ends would be lost if the XML reader trimmed element text.
        w->Caption = "  caption with blanks ";
        w->Lines.Add("one");
        // An empty line in the middle must survive as a line of its own, or "three" would move up.
        w->Lines.Add("");
        w->Lines.Add("three");
        w->Mode = 2;
        w->Tint = Color(0.2f, 0.4f, 0.6f, 0.8f);
        w->Font.face = "Noto Sans";
        w->Font.size = 17;
        w->Font.italic = true;
        w->Font.textColor = Color(1, 0, 0, 1);
        // May be null: the probe then has its other picture fields set but no bitmap to name in
        // the file.
        w->Picture.image = image;
        w->Picture.x = 0.25f;
        w->Picture.width = 0.5f;
        w->Picture.Stretch = true;
        w->Picture.tint = Color(1, 1, 1, 0.6f);
        w->Picture.flip = 1;
        w->Picture.rotation = 45.0f;
        w->SoundName = "click.wav";
        // The object moves into the project on the next line, so the pointer has to be read first.
        YRObject* raw = object.get();
        project.AddObject(std::move(object));
        return raw;
    }


    std::string SavedBinary(YRProject& project)
    {
        ByteSink sink;
        project.SaveBinaryTo(sink);
        // Built from a range because the bytes contain NULs, at which a C string would end.
        return std::string(sink.Bytes().begin(), sink.Bytes().end());
    }
};

TEST_F(ProjectFiles, AnEmptyProjectSavesTheBareForms)
{
    YRProject project(&manager_);
    ASSERT_TRUE(project.SaveBinary(folder_ / "empty.bin"));
    EXPECT_EQ(ToHex(TempFolder::Read(folder_ / "empty.bin")), ToHex(LayoutBytes().Header(0).Bytes()));
    // The header is the 23 characters of the magic text with their NUL, then a version and an
    // object count of four bytes each: 24 + 4 + 4 = 32.
    EXPECT_EQ(TempFolder::Read(folder_ / "empty.bin").size(), 32u);
    ASSERT_TRUE(project.SaveXml(folder_ / "empty.xml", false));
    EXPECT_EQ(TempFolder::Read(folder_ / "empty.xml"), "<?xml version='1.0'?>\r\n<YRProject></YRProject>\r\n");
    // The second argument asks for a UTF-8 byte order mark, the three bytes checked here.
    ASSERT_TRUE(project.SaveXml(folder_ / "bom.xml", true));
    EXPECT_EQ(TempFolder::Read(folder_ / "bom.xml").substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(ProjectFiles, BinaryObjectsHaveTheFileLayout)
{
    YRProject project(&manager_);
    project.AddObject(YRObject::Create(&project, kProbeType, "P"));
    // Without this the saved file would have an object count of zero.
    project.AttachControls();
    const std::string bytes = SavedBinary(project);
    const YRObject* object = project.GetObject(0);
    // Each property is a name, a kind and a value. Kind 3 is followed by a NUL-terminated string
    // and kind 0 by an integer. Only the start and the end of the file are compared, so properties
    // may be added in between without breaking this test.
    const std::string expected = LayoutBytes()
                                     .Header(1)
                                     .Object("P", kProbeType, object->PropertyCount())
                                     .Str("ClassType").Int(3).Str("YR_Picture")
                                     .Str("Name").Int(3).Str("P")
                                     .Str("Left").Int(0).Int(0)
                                     .Bytes();
    EXPECT_EQ(ToHex(bytes.substr(0, expected.size())), ToHex(expected));
    // The file name property is written as a plain string, last.
    const std::string tail = LayoutBytes().Str("SoundName").Int(3).Str("").Bytes();
    EXPECT_EQ(ToHex(bytes.substr(bytes.size() - tail.size())), ToHex(tail));
}

TEST_F(ProjectFiles, BothFormsRoundTripEveryKind)
{
    // The picture comes through the cache, so a load that resolves the same file yields the same
    // Image pointer, and the check below can compare addresses.
    Image* image = cache_.Acquire(CopyPicture("rgba16.png", "img/pic.png"));
    ASSERT_NE(image, nullptr);
    for (const bool binary : {true, false}) {
        YRProject project(&manager_);
        YRObject* original = AddFullProbe(project, "Full", image);
        project.AttachControls();
        const std::string path = folder_ / (binary ? "full.bin" : "full.xml");
        ASSERT_TRUE(binary ? project.SaveBinary(path) : project.SaveXml(path, false));
        project.DetachControls();

        YRProject loaded(&manager_);
        ASSERT_TRUE(binary ? loaded.LoadBinary(path) : loaded.LoadXml(path)) << loaded.GetLoadReport().error;
        ASSERT_EQ(loaded.ObjectCount(), 1);
        YRObject* back = loaded.GetObject(0);
        EXPECT_EQ(back->GetName(), "Full");
        // Comparing the text of every property covers the kinds in one go, and a failure names the
        // form that lost something.
        EXPECT_EQ(PropertyTexts(back), PropertyTexts(original)) << (binary ? "binary" : "xml");
        EXPECT_EQ(Probe(back)->Picture.image, image);
        // The loaded values reach the widget in one pass after reading, not once for each
        // property.
        EXPECT_EQ(Probe(back)->applied, 1);
        // Loading never attaches.
        EXPECT_EQ(back->GetControl()->GetManager(), nullptr);
        EXPECT_EQ(loaded.GetLoadReport().droppedProperties, 0);
    }
}

TEST_F(ProjectFiles, XmlKeepsTheTextOfFileNamesAndBinaryMakesThemRelative)
{
    YRProject project(&manager_);
    std::unique_ptr<YRObject> object = YRObject::Create(&project, kProbeType, "S");
    // An absolute path below the folder the files are saved to. The binary form cuts it down to
    // "snd/Ping.wav", relative to the saved file, and keeps the capital letter.
    Probe(object.get())->SoundName = folder_ / "snd/Ping.wav";
    project.AddObject(std::move(object));
    project.AttachControls();
    ASSERT_TRUE(project.SaveBinary(folder_ / "s.bin"));
    ASSERT_TRUE(project.SaveXml(folder_ / "s.xml", false));
    const std::string bin = TempFolder::Read(folder_ / "s.bin");
    EXPECT_NE(bin.find(LayoutBytes().Str("SoundName").Int(3).Str("snd/Ping.wav").Bytes()), std::string::npos);
    EXPECT_NE(TempFolder::Read(folder_ / "s.xml").find("<SoundName>" + folder_ / "snd/Ping.wav" + "</SoundName>"),
              std::string::npos);
}

TEST_F(ProjectFiles, ObjectsAreSavedFromTheBackToTheFrontAndOnlyWhenAttached)
{
    YRProject project(&manager_);
    for (const char* name : {"A", "B", "C", "Hidden"})
        project.AddObject(YRObject::Create(&project, kProbeType, name));
    project.AttachControls();
    // The object stays in the project but its control leaves the manager, which is enough to keep
    // it out of both files.
    manager_.RemoveControl(project.FindObject("Hidden")->GetControl());
    // From back to front the controls are now B, C, A, and that is the order in the file. Since
    // objects added later attach nearer the front, loading in file order brings the same stacking
    // back.
    project.FindObject("A")->GetControl()->BringToFront();
    ASSERT_TRUE(project.SaveBinary(folder_ / "order.bin"));
    ASSERT_TRUE(project.SaveXml(folder_ / "order.xml", false));
    for (const bool binary : {true, false}) {
        YRProject loaded(&manager_);
        ASSERT_TRUE(binary ? loaded.LoadBinary(folder_ / "order.bin") : loaded.LoadXml(folder_ / "order.xml"));
        ASSERT_EQ(loaded.ObjectCount(), 3);
        EXPECT_EQ(loaded.GetObject(0)->GetName(), "B");
        EXPECT_EQ(loaded.GetObject(1)->GetName(), "C");
        EXPECT_EQ(loaded.GetObject(2)->GetName(), "A");
    }
}

TEST_F(ProjectFiles, LoadingAppendsToWhatTheProjectHolds)
{
    // A property count of zero is valid: the object then keeps its widget's defaults.
    const std::string bytes = LayoutBytes().Header(1).Object("New", kProbeType, 0).Bytes();
    YRProject project(&manager_);
    project.AddObject(YRObject::Create(&project, kProbeType, "Old"));
    ASSERT_TRUE(project.LoadBinaryData(bytes.data(), bytes.size()));
    ASSERT_EQ(project.ObjectCount(), 2);
    EXPECT_EQ(project.GetObject(0)->GetName(), "Old");
    EXPECT_EQ(project.GetObject(1)->GetName(), "New");
}

TEST_F(ProjectFiles, OldFractionalPositionsScaleToAnEightHundredBySixHundredScreen)
{
    // Kind 1 is a float, a fraction of the screen for positions and sizes. Left and Width scale by
    // 800 (0.5 gives 400, 0.25 gives 200), Top and Height by 600 (0.5 gives 300, -0.5 gives -300).
    // Negative results are kept as they are.
    const std::string bytes = LayoutBytes()
                                  .Header(1)
                                  .Object("P", kProbeType, 5)
                                  .Str("Left").Int(1).Float(0.5f)
                                  .Str("Top").Int(1).Float(0.5f)
                                  .Str("Width").Int(1).Float(0.25f)
                                  .Str("Height").Int(1).Float(-0.5f)
                                  .Str("GroupId").Int(1).Float(std::numeric_limits<float>::quiet_NaN())
                                  .Bytes();
    YRProject project(&manager_);
    ASSERT_TRUE(project.LoadBinaryData(bytes.data(), bytes.size()));
    const Control* c = project.GetObject(0)->GetControl();
    EXPECT_EQ(c->Left, 400);
    EXPECT_EQ(c->Top, 300);
    EXPECT_EQ(c->Width, 200);
    EXPECT_EQ(c->Height, -300);
    EXPECT_EQ(c->GroupId, 0); // not a number: dropped
    // The value is converted on the way in, so the property stays an integer and does not hold the
    // fraction.
    EXPECT_EQ(project.GetObject(0)->PropertyNamed("Left")->GetText(), "400");
    EXPECT_EQ(project.GetLoadReport().droppedProperties, 1);
}

TEST_F(ProjectFiles, RecordsOfOtherKindsOrNamesAreDroppedAndCounted)
{
    // A record that does not fit is still read to its end. Otherwise the bytes of its value would
    // be taken for the next name, and Top, the last one, would not arrive as 9.
    const std::string bytes = LayoutBytes()
                                  .Header(1)
                                  .Object("P", kProbeType, 5)
                                  .Str("Left").Int(3).Str("12")           // a string for an int
                                  .Str("Caption").Int(0).Int(5)           // an int for a string
                                  .Str("Unknown").Int(0).Int(1)           // not registered
                                  .Str("SoundName").Int(9).Str("a.wav")   // a file name stays one
                                  .Str("Top").Int(0).Int(9)
                                  .Bytes();
    YRProject project(&manager_);
    ASSERT_TRUE(project.LoadBinaryData(bytes.data(), bytes.size()));
    const YRObject* object = project.GetObject(0);
    const ProbeWidget* w = Probe(object);
    EXPECT_EQ(w->Left, 0);
    EXPECT_EQ(w->Caption, "probe");
    EXPECT_EQ(w->SoundName, "a.wav");
    EXPECT_EQ(w->Top, 9);
    // The widget decides the kind of a property; a record of another kind cannot change it.
    EXPECT_EQ(object->PropertyNamed("Left")->GetKind(), PROP_INT);
    EXPECT_EQ(object->PropertyNamed("SoundName")->GetKind(), PROP_FILE);
    // Left, Caption and Unknown. The two string-like kinds are interchangeable for a file name, so
    // SoundName is not among them.
    EXPECT_EQ(project.GetLoadReport().droppedProperties, 3);
}

// A record's enumerated value carries its own list of names; the widget's
// own list may differ in length and order. The choice goes over by name, so
// a second save writes what the first wrote.
TEST_F(ProjectFiles, AnEnumeratedValueIsTakenByItsNameIntoTheWidgetsList)
{
    // The mode is the expected index in the widget's own list, where MODE_A, MODE_B and MODE_C are
    // 0, 1 and 2. In the first case index 3 of the file's list is MODE_C, which becomes 2. A name
    // the widget does not know gives -1 and does not leave the default MODE_B in place.
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int32_t index;
        int32_t mode;
    } const cases[] = {
        {"a longer list", {"MODE_X", "MODE_A", "MODE_B", "MODE_C"}, 3, 2},
        {"another order", {"MODE_C", "MODE_B"}, 1, 1},
        {"a name the widget lacks", {"MODE_Z"}, 0, -1},
        {"nothing chosen", {"MODE_A"}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutBytes record;
        // An enumerated value is stored as the number of names, the names themselves and last the
        // chosen index.
        record.Header(1).Object("P", kProbeType, 1).Str("Mode").Int(PROP_ENUM).Int(static_cast<int32_t>(c.names.size()));
        for (const std::string& name : c.names)
            record.Str(name);
        const std::string bytes = record.Int(c.index).Bytes();
        YRProject project(&manager_);
        ASSERT_TRUE(project.LoadBinaryData(bytes.data(), bytes.size()));
        ASSERT_NE(Probe(project.GetObject(0)), nullptr);
        EXPECT_EQ(Probe(project.GetObject(0))->Mode, c.mode);
        // Only objects on the screen are saved.
        project.AttachControls();
        const std::string first = SavedBinary(project);
        // The first project's control has to leave the manager before the second one is attached,
        // so that the two saves see the same set of controls.
        project.DetachControls();
        YRProject again(&manager_);
        ASSERT_TRUE(again.LoadBinaryData(first.data(), first.size()));
        ASSERT_NE(Probe(again.GetObject(0)), nullptr);
        EXPECT_EQ(Probe(again.GetObject(0))->Mode, c.mode);
        again.AttachControls();
        // The first save already wrote the widget's own list, so a further round must reproduce it
        // byte for byte, also for a choice of -1.
        EXPECT_EQ(SavedBinary(again), first);
        again.DetachControls();
    }
}

TEST_F(ProjectFiles, TypesWithoutAWidgetAreSkippedAndTheRestLoads)
{
    // The guard needs a name: a temporary would be destroyed at the end of this statement, before
    // anything is loaded.
    WithoutWidgetType noViewer(YRTypeName::kHTMLViewer);
    ASSERT_FALSE(WidgetFactory::CanCreate(YRTypeName::kHTMLViewer));
    // The viewer has a property although no widget can take it. The reader must step over that
    // property to find the next object, so a skipped object still has to be well formed.
    const std::string bytes = LayoutBytes()
                                  .Header(3)
                                  .Object("Viewer", YRTypeName::kHTMLViewer, 1).Str("Left").Int(0).Int(1)
                                  .Object("Bogus", 99, 0)
                                  .Object("P", kProbeType, 0)
                                  .Bytes();
    YRProject project(&manager_);
    ASSERT_TRUE(project.LoadBinaryData(bytes.data(), bytes.size()));
    ASSERT_EQ(project.ObjectCount(), 1);
    EXPECT_EQ(project.GetObject(0)->GetName(), "P");
    EXPECT_EQ(project.GetLoadReport().skippedObjects, 2);

    MarkupNode root;
    // In XML a missing type and one that is not a number count as skipped objects, just like a
    // type without a widget. Three of the four are left out and the rest still loads.
    ASSERT_TRUE(root.ParseXml("<YRProject><Objects>"
                              "<Object><Name>Viewer</Name><Type>17</Type></Object>"
                              "<Object><Name>NoType</Name></Object>"
                              "<Object><Name>Text</Name><Type>many</Type></Object>"
                              "<Object><Name>P</Name><Type>12</Type></Object>"
                              "</Objects></YRProject>"));
    YRProject fromXml(&manager_);
    ASSERT_TRUE(fromXml.LoadTree(root));
    ASSERT_EQ(fromXml.ObjectCount(), 1);
    EXPECT_EQ(fromXml.GetLoadReport().skippedObjects, 3);
}

TEST_F(ProjectFiles, BadHeadersAreRefusedAndChangeNothing)
{
    // Each entry is damaged in one place. The counts in a file are mere claims: one that is
    // negative or larger than the bytes can hold must end in an error. An object record repeats
    // its name and type ahead of the property count, and the two types have to agree.
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"version 2", LayoutBytes().Header(0, 2).Bytes()},
        {"other magic", LayoutBytes().Str("YR Builder Project Filf").Int(1).Int(0).Bytes()},
        {"magic without its NUL", "YR Builder Project File"},
        {"empty", ""},
        {"negative count", LayoutBytes().Header(-1).Bytes()},
        {"count beyond the data", LayoutBytes().Header(0x7fffffff).Object("P", kProbeType, 0).Bytes()},
        {"property count beyond the data", LayoutBytes().Header(1).Object("P", kProbeType, 0x7fffffff).Bytes()},
        {"negative property count", LayoutBytes().Header(1).Object("P", kProbeType, -5).Bytes()},
        {"record for another type", LayoutBytes().Header(1).Str("P").Int(kProbeType).Str("P").Int(2).Int(0).Bytes()},
        {"unknown kind", LayoutBytes().Header(1).Object("P", kProbeType, 1).Str("Left").Int(11).Int(0).Bytes()},
        {"skipped object cut short", LayoutBytes().Header(1).Object("V", 17, 2).Str("Left").Int(0).Int(1).Bytes()},
        {"desktop cut short", LayoutBytes().Header(0).Str("Desktop").Str("Desktop").Int(3).Int(1).Bytes()},
    };
    for (const auto& c : cases) {
        YRProject project(&manager_);
        // The object added beforehand shows that a failed load neither clears the project nor adds
        // to it.
        project.AddObject(YRObject::Create(&project, kProbeType, "Kept"));
        EXPECT_FALSE(project.LoadBinaryData(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_FALSE(project.GetLoadReport().error.empty()) << c.what;
        ASSERT_EQ(project.ObjectCount(), 1) << c.what;
        EXPECT_EQ(project.GetObject(0)->GetName(), "Kept");
        // An applied desktop record makes the desktop visible, so this flag tells whether anything
        // of the file got through to the manager.
        EXPECT_FALSE(manager_.GetDesktop()->Visible) << c.what;
    }
    YRProject project(&manager_);
    EXPECT_FALSE(project.LoadBinary(folder_ / "missing.bin"));
    EXPECT_FALSE(project.LoadXml(folder_ / "missing.xml"));
    EXPECT_FALSE(project.GetLoadReport().error.empty());
}

TEST_F(ProjectFiles, EveryCutOfAFileFailsCleanlyUntilTheObjectsAreWhole)
{
    Image* image = cache_.Acquire(CopyPicture("rgba16.png", "pic.png"));
    YRProject project(&manager_);
    AddFullProbe(project, "One", image);
    AddFullProbe(project, "Two", nullptr);
    project.AttachControls();
    // The desktop record is written only when its glyph has an image. The image is set just for
    // the save and taken off again, so each load below starts from a bare desktop.
    static_cast<BitPanel*>(manager_.GetDesktop())->Glyph.image = image;
    const std::string bytes = SavedBinary(project);
    static_cast<BitPanel*>(manager_.GetDesktop())->Glyph.image = nullptr;
    // No name or text of the two probes contains this word, so its first occurrence marks the end
    // of the objects.
    const size_t objectsEnd = bytes.find("Desktop");
    ASSERT_NE(objectsEnd, std::string::npos);
    // Tries each length short of the whole file, from zero up. Within the objects a cut must fail.
    // Behind them either result is allowed, but it has to match the contents: two objects on
    // success, none on failure.
    for (size_t n = 0; n < bytes.size(); ++n) {
        YRProject loaded(&manager_);
        const bool ok = loaded.LoadBinaryData(bytes.data(), n);
        if (n < objectsEnd) {
            EXPECT_FALSE(ok) << n;
            EXPECT_EQ(loaded.ObjectCount(), 0) << n;
        } else {
            EXPECT_EQ(loaded.ObjectCount(), ok ? 2 : 0) << n;
        }
        EXPECT_FALSE(manager_.GetDesktop()->Visible) << n; // never half applied
    }
    // Comes after the loop because it makes the shared desktop visible, which would upset the
    // check made for every cut.
    YRProject whole(&manager_);
    ASSERT_TRUE(whole.LoadBinaryData(bytes.data(), bytes.size()));
    EXPECT_TRUE(manager_.GetDesktop()->Visible);
}

TEST_F(ProjectFiles, DesktopAndCursorRecordsApplyToTheManagersControls)
{
    CopyPicture("rgba16.png", "layouts/img/back.png");
    // The object count is zero, so the records for desktop and cursor follow the header directly.
    // The picture name is relative to the folder of the layout file, here layouts. Text after the
    // last record is ignored.
    const std::string bytes = LayoutBytes()
                                  .Header(0)
                                  .Str("Desktop").Str("Desktop").Int(3).Int(1)
                                  .Str("Glyph").Int(8).Float(0).Float(0).Float(1).Float(1).Int(0xFF00).Str("img/back.png")
                                  .Str("Cursor").Str("Cursor").Int(3).Int(1)
                                  .Str("Width").Int(0).Int(48)
                                  .Str("Trailing garbage")
                                  .Bytes();
    folder_.Write("layouts/screen.bin", bytes);
    {
        YRProject project(&manager_);
        ASSERT_TRUE(project.LoadBinary(folder_ / "layouts/screen.bin")) << project.GetLoadReport().error;
        EXPECT_EQ(project.ObjectCount(), 0);
    }
    auto* desktop = static_cast<BitPanel*>(manager_.GetDesktop());
    auto* cursor = static_cast<BitPanel*>(manager_.GetCursor());
    ASSERT_NE(desktop->Glyph.image, nullptr);
    EXPECT_EQ(desktop->Glyph.image->GetName(), "back.png");
    EXPECT_TRUE(desktop->Visible);
    EXPECT_EQ(desktop->Color, Color(0, 0, 0, 0));
    EXPECT_TRUE(cursor->Visible);
    EXPECT_EQ(cursor->Width, 48);
    // Loading must not keep a reference to the desktop once the project is gone.
    EXPECT_EQ(desktop->RefCount(), 1);

    // Saving writes the desktop record (its glyph has an image) but no cursor record.
    YRProject project(&manager_);
    ASSERT_TRUE(project.SaveBinary(folder_ / "layouts/again.bin"));
    ASSERT_TRUE(project.SaveXml(folder_ / "layouts/again.xml", false));
    const std::string again = TempFolder::Read(folder_ / "layouts/again.bin");
    EXPECT_NE(again.find(LayoutBytes().Str("Desktop").Str("Desktop").Int(3).Bytes()), std::string::npos);
    EXPECT_NE(again.find(LayoutBytes().Str("img/back.png").Bytes()), std::string::npos);
    EXPECT_EQ(again.find("Cursor"), std::string::npos);
    const std::string xml = TempFolder::Read(folder_ / "layouts/again.xml");
    EXPECT_NE(xml.find("<Desktop>"), std::string::npos);
    // Unlike the plain file names of a widget, a glyph's bitmap is made relative to the saved file
    // in XML too.
    EXPECT_NE(xml.find("<Bitmap>img/back.png</Bitmap>"), std::string::npos);
    EXPECT_EQ(xml.find("<Cursor>"), std::string::npos);
}

TEST_F(ProjectFiles, XmlGlyphsAndFontsReadTheirChildElements)
{
    CopyPicture("rgb.png", "ui/pics/p.png");
    // The root element is called Layout here, which the reader accepts as well as YRProject. Eight
    // hex digits give a colour as alpha, blue, green, red, so ff0000ff is opaque red, while the
    // glyph's Color is a decimal number. Bitmap paths start from the folder of the XML file.
    folder_.Write("ui/screen.xml",
                  "<?xml version='1.0'?>\r\n"
                  "<Layout><Objects>\r\n"
                  "<Object><Name>A</Name><Type>12</Type><Property>\r\n"
                  "  <Glyph><Transparency>255</Transparency><Bitmap>pics/p.png</Bitmap><Flip>6</Flip></Glyph>\r\n"
                  "  <Font><Name>Arial Black</Name><Size>20</Size><Color>ff0000ff</Color><Flags>1</Flags></Font>\r\n"
                  "  <Left>12</Left><Enabled>false</Enabled><Mode>MODE_C</Mode><Tint>ff00ff00</Tint>\r\n"
                  "  <Name>Renamed</Name><ClassType>YR_Button</ClassType><Nonsense>1</Nonsense>\r\n"
                  "</Property></Object>\r\n"
                  "<Object><Name>B</Name><Type>12</Type><Property>\r\n"
                  "  <Glyph><Transparency>255</Transparency><Color>2164260863</Color><UV>0.5 0.25 x</UV></Glyph>\r\n"
                  "  <Top>oops</Top>\r\n"
                  "</Property></Object>\r\n"
                  "</Objects></Layout>\r\n");
    YRProject project(&manager_);
    ASSERT_TRUE(project.LoadXml(folder_ / "ui/screen.xml"));
    ASSERT_EQ(project.ObjectCount(), 2);
    const ProbeWidget* a = Probe(project.GetObject(0));
    // The name beside Type is the one that counts; a Name inside Property does not rename the
    // object.
    EXPECT_EQ(project.GetObject(0)->GetName(), "A");
    // Transparency runs against alpha: 255 means fully transparent, so the tint's alpha is 0.
    EXPECT_EQ(a->Picture.tint.a, 0.0f);
    ASSERT_NE(a->Picture.image, nullptr);
    EXPECT_EQ(a->Picture.image->GetName(), "p.png");
    // The flip value is brought into range: the 6 in the file arrives as 2.
    EXPECT_EQ(a->Picture.flip, 2);
    EXPECT_EQ(a->Font.face, "Arial Black");
    EXPECT_EQ(a->Font.size, 20);
    EXPECT_EQ(a->Font.textColor, Color(1, 0, 0, 1));
    EXPECT_TRUE(a->Font.bold);
    EXPECT_EQ(a->Left, 12);
    EXPECT_FALSE(a->Enabled);
    EXPECT_EQ(a->Mode, 2);
    EXPECT_EQ(a->Tint, Color(0, 1, 0, 1));
    // The inner Name, Nonsense and the unreadable Top all have no effect, yet the count is one:
    // not every ignored element is reported as dropped.
    EXPECT_EQ(project.GetLoadReport().droppedProperties, 1);

    const ProbeWidget* b = Probe(project.GetObject(1));
    // "Color" wins over "Transparency": 0x80FFFFFF is white at alpha 128.
    EXPECT_FLOAT_EQ(b->Picture.tint.a, 128.0f / 255.0f);
    EXPECT_EQ(b->Picture.tint.r, 1.0f);
    EXPECT_EQ(b->Picture.x, 0.5f);
    EXPECT_EQ(b->Picture.y, 0.25f);
    EXPECT_EQ(b->Picture.height, 1.0f); // fields after an unreadable one keep the default
    EXPECT_EQ(b->Top, 0);
}

TEST_F(ProjectFiles, DefaultWidgetsWriteOnlyTheirSimpleProperties)
{
    YRProject project(&manager_);
    project.AddObject(YRObject::Create(&project, kProbeType, "D"));
    project.AttachControls();
    MarkupNode root;
    project.SaveTree(root);
    // Name and Type stand directly in the object's element, next to Property, which is why they
    // are looked up here and must be missing from the property list below.
    MarkupNode* object = root.FindChild("Objects")->FindChild("Object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->FindChild("Name")->Value(), "D");
    EXPECT_EQ(object->FindChild("Type")->Value(), "12");
    MarkupNode* props = object->FindChild("Property");
    ASSERT_NE(props, nullptr);
    // Fonts and glyphs that still have their defaults are left out altogether and do not appear as
    // empty elements.
    EXPECT_EQ(props->FindChild("Font"), nullptr);
    EXPECT_EQ(props->FindChild("Glyph"), nullptr);
    EXPECT_EQ(props->FindChild("Name"), nullptr);
    EXPECT_EQ(props->FindChild("ClassType"), nullptr);
    EXPECT_EQ(props->FindChild("Hint"), nullptr);      // empty text
    EXPECT_EQ(props->FindChild("SoundName"), nullptr); // empty text
    ASSERT_NE(props->FindChild("Scale"), nullptr);
    // Floats are written with six decimals.
    EXPECT_EQ(props->FindChild("Scale")->Value(), "1.500000");
    EXPECT_EQ(props->FindChild("Mode")->Value(), "MODE_B");
    // Font and glyph are the nested forms, so with both left out each remaining property is a
    // plain element with text.
    for (const MarkupNode& child : props->Children())
        EXPECT_EQ(child.ChildCount(), 0u) << child.Name();
}

TEST_F(ProjectFiles, SavingWhereNoFileCanBeMadeFails)
{
    YRProject project(&manager_);
    project.AddObject(YRObject::Create(&project, kProbeType, "D"));
    project.AttachControls();
    // Saving does not create missing folders; it reports failure and leaves the disk as it was.
    EXPECT_FALSE(project.SaveBinary(folder_ / "no/such/folder/p.bin"));
    EXPECT_FALSE(project.SaveXml(folder_ / "no/such/folder/p.xml", false));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "no"));
    // Nor is a file of that name taken from (or put into) the current folder.
    folder_.Write("p.bin", LayoutBytes().Header(1).Object("P", kProbeType, 0).Bytes());
    // The current directory belongs to the whole process. Push and pop must stay paired, or later
    // tests would run from this temporary folder.
    FileSystem::PushDirectory();
    FileSystem::Get()->SetCurrentDirectory(folder_.Path().c_str());
    EXPECT_FALSE(project.LoadBinary("no/such/folder/p.bin"));
    EXPECT_FALSE(project.SaveXml("no/such/folder/p.xml", false));
    FileSystem::PopDirectory();
    EXPECT_EQ(project.ObjectCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "p.xml"));
}

} // namespace
