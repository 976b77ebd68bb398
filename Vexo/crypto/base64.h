#pragma once
#include <cstdint>
#include <string>

// Base64 in the standard alphabet (with '=' padding) and in the URL-safe form
// without padding that carries the encrypted service bodies and the stored
// password. Decoding never fails: it stops at the first '=' or at the first
// character outside the alphabet and returns what came before. complete, when
// given, says whether the whole text was Base64 (nothing but '=' padding
// after the stop, and no lone trailing character whose bits were dropped).

inline constexpr char kBase64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const void* bytes, uint32_t length);
std::string Base64Decode(const std::string& text, bool* complete = nullptr);

// Standard Base64 with '+' as '-', '/' as '_' and no '='.
std::string Base64UrlEncode(const void* bytes, uint32_t length);
// Accepts its own encoder's output, the same with '=' padding, text broken
// into lines with CR LF, and standard Base64.
std::string Base64UrlDecode(const std::string& text, bool* complete = nullptr);
