// The profile reader over arbitrary bytes (XML text, UTF-16 text, the binary
// tree form): it may refuse anything but must not crash, hang or change a
// field when it refuses. What it accepts must survive a save and a second read.
#include "Vexo/markup/markupnode.h"
#include "fuzzcheck.h"
#include "source/frame/userprofile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    UserProfile profile("");
    profile.SearchHistory = {"untouched"};
    if (!profile.Parse(bytes)) {
        Check(profile.SearchHistory.size() == 1 && profile.SearchHistory[0] == "untouched");
        Check(profile.ShowBrowseNum == 4 && profile.ShowFX && profile.Account.empty());
        return 0;
    }
    for (const std::string& item : profile.SearchHistory)
        Check(!item.empty());

    MarkupNode root;
    profile.WriteTo(root);
    UserProfile again("");
    Check(again.Parse(root.ToXmlDocument()));
    // The account is kept only while it is to be remembered.
    const std::string keptAccount = profile.SaveAccount || profile.SavePassword ? profile.Account : std::string();
    Check(again.ReadEULA == profile.ReadEULA && again.SaveAccount == profile.SaveAccount &&
          again.SavePassword == profile.SavePassword && again.AlreadyLaunched == profile.AlreadyLaunched &&
          again.ShowNotif == profile.ShowNotif && again.ShowFX == profile.ShowFX &&
          again.ShowBrowseNum == profile.ShowBrowseNum && again.Account == keptAccount);
    return 0;
}
