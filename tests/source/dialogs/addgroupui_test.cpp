// The group-name dialog on its layout (media/addgroupui.xml): the name rule
// as a table, the boxes it shows, and the renaming round trip with an opener
// through its child slot.
#include "watchlistfixture.h"

#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "source/dialogs/editgroupui.h"
#include "source/frame/childuislot.h"
#include "source/frame/stringids.h"

namespace {

class GroupNameTest : public WatchListFixture {
protected:
    void SetUp() override
    {
        WatchListFixture::SetUp();
        opener = Open({LayoutObject("BasePanel", 0, 0, 1920, 1024)}, "opener.xml");
        dialog = slot.Get(*opener);
        ASSERT_NE(dialog, nullptr);
        closed.clear();
    }

    void Show(const std::string& name)
    {
        dialog->SetTitle(StringPreset::GetString(StringId::kRenameGroupTitle));
        dialog->SetName(name);
        dialog->ShowModal(true);
    }

    TestScreen* opener = nullptr;
    ChildUISlot<EditGroupUI> slot;
    EditGroupUI* dialog = nullptr;
    std::vector<int> closed;
};

TEST_F(GroupNameTest, TheNameRuleTakesLettersDigitsAndMultiByteCharactersOnly)
{
    struct Case {
        const char* name;
        AddGroupUI::NameCheck check;
    } cases[] = {
        {"Tech2330", AddGroupUI::kNameOk},
        {"半導體", AddGroupUI::kNameOk},
        {"半導體ETF50", AddGroupUI::kNameOk},
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", AddGroupUI::kNameOk},  // joined emoji
        {"\xE2\x9D\xA4\xEF\xB8\x8F", AddGroupUI::kNameOk},  // with a variation selector
        {"", AddGroupUI::kNameEmpty},
        {" ", AddGroupUI::kNameBadCharacter},
        {"big tech", AddGroupUI::kNameBadCharacter},
        {"big-tech", AddGroupUI::kNameBadCharacter},
        {"big_tech", AddGroupUI::kNameBadCharacter},
        {"半導體!", AddGroupUI::kNameBadCharacter},
        // Not UTF-8: a lone continuation byte, a cut sequence, bytes never used.
        {"\x80", AddGroupUI::kNameBadCharacter},
        {"ab\xE5\x8D", AddGroupUI::kNameBadCharacter},
        {"\xFF\xFF\xFF\xFF\xFF", AddGroupUI::kNameBadCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddGroupUI::CheckName(c.name), c.check);
    }
    // A name that embeds a NUL ends its walk there as a bad character.
    EXPECT_EQ(AddGroupUI::CheckName(std::string("ab\0cd", 5)), AddGroupUI::kNameBadCharacter);
}

TEST_F(GroupNameTest, ARefusedNameStaysInTheEditWithItsBox)
{
    struct Case {
        const char* name;
        int text;
        const char* tag;
    } cases[] = {
        {"", StringId::kGroupNameEmpty, "error"},
        {"a b", StringId::kGroupNameBadCharacter, "err"},
        {"x-1", StringId::kGroupNameBadCharacter, "err"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show("Old");
        dialog->GetEdit()->SetText(c.name);
        Click(Named(dialog, "OkButton"));
        EXPECT_TRUE(dialog->IsVisible());
        EXPECT_EQ(dialog->GetName(), c.name);
        const MessageBoxRequest* box = LastBox(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->tag, c.tag);
        EXPECT_EQ(box->text, StringPreset::GetString(c.text));
        Click(Named(dialog, "CancelButton"));
        EXPECT_FALSE(dialog->IsVisible());
        EXPECT_EQ(dialog->GetResult(), UI::kResultCancel);
    }
}

TEST_F(GroupNameTest, OkAndCancelReachTheOpenerAndEachShowingTakesTheOpenersName)
{
    Show("Tech");
    EXPECT_EQ(dynamic_cast<Label*>(Named(dialog, "MainLabel"))->Caption,
              StringPreset::GetString(StringId::kRenameGroupTitle));
    EXPECT_EQ(dialog->GetName(), "Tech");
    EXPECT_TRUE(opener->IsVisible());
    dialog->GetEdit()->SetText("Chips");
    const std::string before = dialog->GetName();
    Click(Named(dialog, "OkButton"));
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetResult(), UI::kResultOk);
    EXPECT_TRUE(opener->IsVisible());
    // A copy: later edits do not change what the opener read.
    dialog->GetEdit()->SetText("changed");
    EXPECT_EQ(before, "Chips");

    // Text left in the edit does not come back: the opener's name does.
    Show("Banks");
    EXPECT_EQ(dialog->GetName(), "Banks");
    dialog->GetEdit()->SetText("typed");
    Click(Named(dialog, "CancelButton"));
    EXPECT_EQ(dialog->GetResult(), UI::kResultCancel);
    Show("Banks");
    EXPECT_EQ(dialog->GetName(), "Banks");
    // The same child on every use, under its own class name.
    EXPECT_EQ(slot.Get(*opener), dialog);
    EXPECT_STREQ(dialog->GetClassName(), "EditGroupUI");
    EXPECT_EQ(dialog->GetLayoutFile(), "addgroupui.xml");
}

TEST_F(GroupNameTest, HiddenItTakesNoEvents)
{
    bool handled = false;
    dialog->OnEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(dialog->IsVisible());
}

} // namespace
