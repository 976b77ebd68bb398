#pragma once
#include <string>

// The password rules of registration and of a password change, in the order
// they are checked: the password has at least 8 bytes (string 1005) of ASCII
// letters and digits only (1028), the repetition has at least 8 bytes (1007)
// and equals the password (1006). Answers the string id of the first rule
// broken, or 0 when both texts pass.
int PasswordRuleFault(const std::string& password, const std::string& repetition);
