#pragma once
#include <functional>
#include <string>

class Control;
class StringList;

// Splits the lines of a StringList so that each piece fits a widget's width,
// measured through the widget's canvas in its current text style (the
// caller selects the font first). Breaks fall after a multibyte character or
// before white space; white space at a break stays on the first piece; a
// word longer than the width is cut after the last character that fits, and
// one character always stays on a line. A line that ends with a line feed
// ends a paragraph; the rest of a cut line without one is joined to the
// front of the next line.
class WordWrap {
public:
    // Answers the pixel width of a text. A longer prefix of a text must never
    // be narrower than a shorter one (true of any font): the wrapper measures
    // a few prefixes of a line and infers the widths of the others.
    using MeasureFn = std::function<int(const std::string& text)>;

    WordWrap() = delete;

    // Wraps every line, from the first.
    static void WrapLines(StringList& lines, Control& widget);
    // Wraps line index and the lines its rest flows into; answers how many
    // following lines were wrapped in turn (0 when the line fit or the
    // index is out of range).
    static int WrapLine(StringList& lines, Control& widget, int index);

    // The same against a width and a measuring function.
    static void WrapLines(StringList& lines, int width, const MeasureFn& measure);
    static int WrapLine(StringList& lines, int width, const MeasureFn& measure, int index);
};
