#include "source/dialogs/passwordrules.h"

#include "source/market/markethelpers.h"

namespace {

constexpr size_t kMinimumBytes = 8;
constexpr int kTooShortStringId = 1005;
constexpr int kRepetitionDiffersStringId = 1006;
constexpr int kRepetitionTooShortStringId = 1007;
constexpr int kForeignCharacterStringId = 1028;

} // namespace

int PasswordRuleFault(const std::string& password, const std::string& repetition)
{
    if (password.size() < kMinimumBytes)
        return kTooShortStringId;
    if (!IsAsciiAlnumOnly(password))
        return kForeignCharacterStringId;
    if (repetition.size() < kMinimumBytes)
        return kRepetitionTooShortStringId;
    if (password != repetition)
        return kRepetitionDiffersStringId;
    return 0;
}
