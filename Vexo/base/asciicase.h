#pragma once
#include <string>

// Lower case for the program's keys and searches: 'A' to 'Z' become 'a' to
// 'z', and every other byte (digits, signs, each byte of a UTF-8 sequence)
// stays as it is, whatever locale the process runs in.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string text);
