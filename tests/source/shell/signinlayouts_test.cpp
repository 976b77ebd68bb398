// The program's layouts for the screens from start-up to sign-in and their
// dialogs: each loads with its screen, and every widget the screen binds by
// name is there with the type the screen expects.
#include "screensfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/clipboardmenuui.h"
#include "source/dialogs/eula_ui.h"
#include "source/dialogs/warningui.h"
#include "source/shell/loginui.h"
#include "source/shell/updateui.h"

#include <functional>

namespace {

enum class Kind { Any, Label, Edit, Button, CheckBox, Html };

bool IsKind(Control* control, Kind kind)
{
    switch (kind) {
    case Kind::Any: return control != nullptr;
    case Kind::Label: return dynamic_cast<Label*>(control) != nullptr;
    case Kind::Edit: return dynamic_cast<Edit*>(control) != nullptr;
    case Kind::Button: return dynamic_cast<Button*>(control) != nullptr;
    case Kind::CheckBox: return dynamic_cast<CheckBox*>(control) != nullptr;
    case Kind::Html: return dynamic_cast<HTMLViewer*>(control) != nullptr;
    }
    return false;
}

struct LayoutCase {
    const char* layout;
    std::function<CustomUI*()> make;
    std::vector<std::pair<const char*, Kind>> names;
};

class SignInLayoutsTest : public ScreensTest {};

TEST_F(SignInLayoutsTest, EveryBoundWidgetIsThereWithItsType)
{
    const LayoutCase cases[] = {
        {"updateui.xml", [] { return new UpdateUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"BoardPanel", Kind::Any},
          {"ProgressBarPanel", Kind::Any}, {"BaseBarPanel", Kind::Any}, {"DownloadMsgLabel", Kind::Label},
          {"DownloadRateLabel", Kind::Label}, {"DownloadNumLabel", Kind::Label}}},
        {"loginui.xml", [] { return new LoginUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"PhoneEdit", Kind::Edit}, {"CodeEdit", Kind::Edit},
          {"AccountButton", Kind::CheckBox}, {"PswdButton", Kind::CheckBox}, {"ServiceButton", Kind::Button},
          {"ConfirmButton", Kind::Button}, {"ClearButton0", Kind::Button}, {"ClearButton1", Kind::Button},
          {"EyeButton", Kind::Button}, {"RegisterButton", Kind::Button}, {"ResetButton", Kind::Button}}},
        {"bgui.xml", [] { return new BgUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"TitleLabel", Kind::Label},
          {"VersionLabel", Kind::Label}}},
        {"eulaui.xml", [] { return new EULA_UI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"OkButton", Kind::Button},
          {"CancelButton", Kind::Button}, {"DescHTML", Kind::Html}}},
        {"warningui.xml", [] { return new WarningUI; },
         {{"BasePanel", Kind::Any}, {"TopPanel", Kind::Any}, {"BoardPanel", Kind::Any}, {"BottomPanel", Kind::Any},
          {"HTMLViewer", Kind::Html}, {"OkButton", Kind::Button}}},
        {"clipboardmenuui.xml", [] { return new ClipboardMenuUI; },
         {{"BasePanel", Kind::Any}, {"BgPanel", Kind::Any}, {"PasteButton", Kind::Button},
          {"SelectButton", Kind::Button}, {"CopyButton", Kind::Button}, {"CutButton", Kind::Button}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.layout);
        CustomUI* screen = c.make();
        EXPECT_EQ(screen->GetLayoutFile(), c.layout);
        ASSERT_TRUE(screen->Open(false));
        for (const auto& name : c.names) {
            const YRObject* object = screen->GetProject().FindObject(name.first);
            ASSERT_NE(object, nullptr) << name.first;
            EXPECT_TRUE(IsKind(object->GetControl(), name.second)) << name.first;
        }
        screen->Close();
        manager->Update(0.0f);
    }
}

TEST_F(SignInLayoutsTest, TheAgreementTextHasALinkAndThePasswordIsMasked)
{
    auto* agreement = new EULA_UI;
    ASSERT_TRUE(agreement->Open(false));
    std::string text;
    for (const std::string& line : agreement->GetViewer()->Document.Lines())
        text += line;
    EXPECT_NE(text.find("<a href=\"https://"), std::string::npos) << text;
    auto* login = new LoginUI;
    ASSERT_TRUE(login->Open(false));
    EXPECT_EQ(login->GetPasswordEdit()->PasswordChar, "*");
}

} // namespace
