/*
 * Tests a new password and its repetition in a fixed order and answers on the first fault.
 */
#include "source/dialogs/passwordrules.h"

#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"

namespace {

constexpr size_t kMinimumBytes = 8;

} // namespace

int PasswordRuleFault(const std::string& password, const std::string& repetition)
{
    if (password.size() < kMinimumBytes)
        return StringId::kPasswordTooShort;
    if (!IsAsciiAlnumOnly(password))
        return StringId::kForeignCharacter;
    // Tested before equality, so a 10-byte password with a 3-byte repetition answers
    // kRepetitionTooShort.
    if (repetition.size() < kMinimumBytes)
        return StringId::kRepetitionTooShort;
    if (password != repetition)
        return StringId::kPasswordsDiffer;
    return 0;
}
