/*
 * Lowers its own copy of the text, byte by byte.
 */
#include "Vexo/base/asciicase.h"

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}
