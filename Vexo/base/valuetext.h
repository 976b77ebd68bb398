#pragma once
#include <ctime>
#include <string>

#include "Vexo/base/point.h"
#include "Vexo/base/vec3.h"
#include "Vexo/base/vec4.h"

// Values as blank-separated text, the form every document of the program
// stores them in.
//
// ParseValue reads one value from the front of the text into *value and
// returns the rest of the text (white space after the value included), or an
// empty text when the value could not be read or the text is used up. A
// compound value reads its fields in order; once one fails, the later ones keep
// what they held. Defined for int, unsigned, float, double, bool (0 or 1),
// tm (see TimeUtil::ReadDateTime), Point, Vec3 and Vec4.
template <class T>
std::string ParseValue(const std::string& text, T* value);

// AppendValue appends one blank (unless the text is empty) and the value, and
// returns the text. Floats take 6 significant digits in general notation.
// Defined for int, unsigned, float, bool ("1"/"0"), tm, Vec3 and Vec4.
template <class T>
std::string& AppendValue(std::string& text, const T& value);

template <> std::string ParseValue<int>(const std::string& text, int* value);
template <> std::string ParseValue<unsigned>(const std::string& text, unsigned* value);
template <> std::string ParseValue<float>(const std::string& text, float* value);
template <> std::string ParseValue<double>(const std::string& text, double* value);
template <> std::string ParseValue<bool>(const std::string& text, bool* value);
template <> std::string ParseValue<tm>(const std::string& text, tm* value);
template <> std::string ParseValue<Point>(const std::string& text, Point* value);
template <> std::string ParseValue<Vec3>(const std::string& text, Vec3* value);
template <> std::string ParseValue<Vec4>(const std::string& text, Vec4* value);

template <> std::string& AppendValue<int>(std::string& text, const int& value);
template <> std::string& AppendValue<unsigned>(std::string& text, const unsigned& value);
template <> std::string& AppendValue<float>(std::string& text, const float& value);
template <> std::string& AppendValue<bool>(std::string& text, const bool& value);
template <> std::string& AppendValue<tm>(std::string& text, const tm& value);
template <> std::string& AppendValue<Vec3>(std::string& text, const Vec3& value);
template <> std::string& AppendValue<Vec4>(std::string& text, const Vec4& value);
