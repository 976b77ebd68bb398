// The row picker on its layout (media/rowpickui.xml): preselection from the
// profile's ShowBrowseNum, the single check, the answer read from the
// caption's digit, and the profile left alone.
#include "pickerfixture.h"

#include "Vexo/widgets/checkbox.h"
#include "source/dialogs/rowpickui.h"

#include <fstream>
#include <sstream>

namespace {

class RowPickTest : public PickerFixture {
protected:
    void SetUp() override
    {
        PickerFixture::SetUp();
        parent = OpenParent(false);
        picker = OpenChild<RowPickUI>(parent);
    }

    void SetCaptions(const std::vector<std::string>& captions)
    {
        for (int i = 0; i < RowPickUI::kBoxCount; ++i)
            picker->GetBox(i)->Caption = captions[size_t(i)];
    }
    std::vector<bool> Checks() const
    {
        std::vector<bool> checks;
        for (int i = 0; i < RowPickUI::kBoxCount; ++i)
            checks.push_back(picker->GetBox(i)->Checked);
        return checks;
    }
    // Shows the picker for a profile value.
    void ShowFor(int rows)
    {
        profile->ShowBrowseNum = rows;
        picker->ShowModal(true);
    }

    TestScreen* parent = nullptr;
    RowPickUI* picker = nullptr;
};

TEST_F(RowPickTest, ShowingChecksTheBoxesOfTheProfilesDigit)
{
    struct Case {
        std::vector<std::string> captions;
        int rows;
        std::vector<bool> checks;
        int choice;
    } cases[] = {
        {{"1 列", "2 列", "4 列", "6 列"}, 4, {false, false, true, false}, 4},
        {{"1 列", "2 列", "4 列", "6 列"}, 1, {true, false, false, false}, 1},
        {{"1 列", "2 列", "4 列", "6 列"}, 3, {true, false, false, false}, 1},   // nobody carries 3
        {{"1 列", "2 列", "4 列", "6 列"}, 0, {true, false, false, false}, 1},
        {{"1 列", "2 列", "4 列", "6 列"}, -1, {true, false, false, false}, 1},
        {{"1 列", "2 列", "4 列", "6 列"}, 12, {true, false, false, false}, 1},
        {{"1 列", "2 列", "4 列", "6 列"}, 60, {true, false, false, false}, 1},  // 48 + 60 is 'l'
        {{"1 列", "4 甲", "4 乙", "6 列"}, 4, {false, true, true, false}, 4},   // both checked, the first answers
        {{"列", "", "l", "4"}, 4, {false, false, false, true}, 4},
        {{"列", "", "l", "<"}, 12, {true, false, false, false}, -1},          // no digit: no answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions[0] + "/" + std::to_string(c.rows));
        SetCaptions(c.captions);
        ShowFor(c.rows);
        EXPECT_EQ(Checks(), c.checks);
        EXPECT_EQ(picker->GetChoice(), c.choice);
        picker->SetVisible(false);
    }
}

TEST_F(RowPickTest, AClickLeavesOnlyThatBoxCheckedAndOkAnswersItsDigit)
{
    ShowFor(4);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true, false}));
    // The box's own click toggles first; the dialog then keeps exactly it.
    picker->GetBox(2)->OnClick();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true, false}));
    picker->GetBox(3)->OnClick();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false, true}));
    picker->OnActivate(true);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false, true}));
    Named(picker, "OkButton")->OnClick();
    EXPECT_FALSE(picker->IsVisible());
    EXPECT_EQ(picker->GetResult(), UI::kResultOk);
    EXPECT_EQ(picker->GetChoice(), 6);
    ShowFor(4);
    picker->GetBox(0)->OnClick();
    Named(picker, "CancelButton")->OnClick();
    EXPECT_EQ(picker->GetResult(), UI::kResultCancel);
    // The opener saves the choice; the dialog never touches the profile.
    EXPECT_EQ(profile->ShowBrowseNum, 4);
    std::ifstream saved(folder / "user_profile.xml");
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str().find("ShowBrowseNum"), std::string::npos);
}

TEST_F(RowPickTest, WithoutAProfileTheFirstBoxIsChecked)
{
    profile.reset();
    picker->ShowModal(true);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(picker->GetChoice(), 1);
}

} // namespace
