#pragma once
#include <cstddef>
#include <string>

// The School notes arrive as plain text; the notes list shows them as HTML.
// These turn such a text into markup that shows it as written, with its web
// addresses made into links. Nothing of the text survives as markup of its
// own: only the links made here are elements.

// Escapes text[start, end) in place: "&", the double quote, "<" and ">"
// become entities, carriage returns go, line feeds become "<br>". Answers
// the end of the range after the escaping.
size_t EscapeHtml(std::string& text, size_t start, size_t end);

// The whole text escaped (see above) and every address that begins with
// "http://", "https://" or "www." (any letter case, not right after another
// address character) made into a link; "www." addresses get the target
// "https://" plus the address and show as written. An address runs over
// ASCII letters, digits and "#%&+-./:=?_~" and ends at any other byte.
void LinkifyHtml(std::string& text);

// Whether the byte may stand in a web address the notes link.
bool IsUrlChar(unsigned char c);
