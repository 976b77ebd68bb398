// The account and settings dialogs' handling of text they do not control:
// release notes from the server become markup in which every tag is ours,
// a subject is cut to its byte limit on a character boundary, and the
// password rules answer for any pair of texts.
#include "fuzzcheck.h"
#include "source/dialogs/mailui.h"
#include "source/dialogs/passwordrules.h"
#include "source/dialogs/settingpageframeui.h"

#include <cstdint>
#include <string>

namespace {

// Every '<' of the markup opens one of the tags the builder writes.
bool OnlyOwnTags(const std::string& markup)
{
    static const char* const kTags[] = {"<p align=left>", "<font size=-4>", "<br>", "</font>", "</p>"};
    for (size_t at = markup.find('<'); at != std::string::npos; at = markup.find('<', at + 1)) {
        bool known = false;
        for (const char* tag : kTags)
            known = known || markup.compare(at, std::char_traits<char>::length(tag), tag) == 0;
        if (!known)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Byte 0: the byte limit of the cut; the rest is the text.
    if (size < 1)
        return 0;
    const size_t limit = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string markup = SettingPageframeUI::NotesMarkup(text);
    Check(OnlyOwnTags(markup));

    const std::string cut = MailUI::CutToBytes(text, limit);
    Check(cut.size() <= limit);
    Check(text.compare(0, cut.size(), cut) == 0);
    // Cutting again changes nothing: the cut ends on a character boundary.
    Check(MailUI::CutToBytes(cut, limit) == cut);

    const size_t half = text.size() / 2;
    const int fault = PasswordRuleFault(text.substr(0, half), text.substr(half));
    Check(fault == 0 || fault == 1005 || fault == 1006 || fault == 1007 || fault == 1028);
    return 0;
}
