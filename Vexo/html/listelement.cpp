/*
 * Makes ol and ul the document's current list and builds the marker text for its items. Open picks
 * the style and restarts the counter, Marker formats the counter's present value, and CountItem
 * moves it on, so a caller takes the marker before it counts. Apply makes this list current again
 * whenever an item is styled.
 */
#include "Vexo/html/listelement.h"

#include <cstdio>

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> ListElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new ListElement(*this));
}

const char* const* ListElement::TagNames() const
{
    // The order matters: Open takes index 0 to mean the ordered list.
    static const char* const names[] = {"ol", "ul", nullptr};
    return names;
}

int32_t ListElement::MarkerStyleOf(const std::string& type)
{
    static const struct {
        const char* name;
        int32_t style;
    } kStyles[] = {
        {"decimal", MARKER_DECIMAL},         {"decimal-leading-zero", MARKER_DECIMAL},
        {"none", MARKER_NONE},               {"disc", MARKER_DISC},
        {"circle", MARKER_CIRCLE},           {"square", MARKER_SQUARE},
        {"upper-roman", MARKER_UPPER_ROMAN}, {"lower-roman", MARKER_LOWER_ROMAN},
        {"upper-alpha", MARKER_UPPER_ALPHA}, {"lower-alpha", MARKER_LOWER_ALPHA},
        {"lower-latin", MARKER_LOWER_ALPHA},
    };
    for (const auto& s : kStyles) {
        // Names match exactly, case included.
        if (type == s.name)
            return s.style;
    }
    return -1;
}

void ListElement::Open(const std::string& tag, int nameIndex)
{
    ordered_ = nameIndex == 0;
    // The clone pushed next takes over as soon as a character is styled.
    document_->SetCurrentList(this);
    counter_ = 1;
    const std::string style = HTMLDocument::GetAttribute(tag, "style");
    const int32_t marker = MarkerStyleOf(HTMLDocument::GetStyleValue(style, "list-style-type"));
    // The test is >= 0 because MARKER_DECIMAL is 0. An unknown or missing style falls back to
    // numbers for ol and to "* " for ul.
    markerStyle_ = marker >= 0 ? marker : ordered_ ? MARKER_DECIMAL : MARKER_CIRCLE;
    document_->NewLine(0, true);
}

void ListElement::Close(const std::string&)
{
    document_->NewLine(0, true);
}

void ListElement::Apply(HTMLItem&)
{
    document_->SetCurrentList(this);
}

void ListElement::OnRemoved()
{
    document_->SetCurrentList(nullptr);
}

void ListElement::CountItem()
{
    // The counter stops at INT32_MAX, as a further increment would overflow a signed integer.
    if (ordered_ && counter_ < INT32_MAX)
        ++counter_;
}

// Takes the largest value that still fits, again and again. 94 takes 90 ("XC"), then 4 ("IV"),
// giving "XCIV". The table must stay in descending order with the subtractive pairs included, or 4
// would come out as "IIII".
std::string ListElement::Roman(int32_t n)
{
    if (n < 1 || n > 100)
        return std::string();
    static const struct {
        int32_t value;
        const char* digits;
    } kDigits[] = {{100, "C"}, {90, "XC"}, {50, "L"}, {40, "XL"}, {10, "X"}, {9, "IX"},
                   {5, "V"},   {4, "IV"},  {1, "I"}};
    std::string out;
    for (const auto& d : kDigits) {
        while (n >= d.value) {
            out += d.digits;
            n -= d.value;
        }
    }
    return out;
}

std::string ListElement::Marker() const
{
    char buffer[32] = {0};
    switch (markerStyle_) {
    case MARKER_NONE:
        return std::string();
    case MARKER_DISC:
        return ". ";
    case MARKER_CIRCLE:
        return "* ";
    case MARKER_SQUARE:
        return "- ";
    case MARKER_UPPER_ROMAN:
    case MARKER_LOWER_ROMAN: {
        std::string roman = Roman(counter_);
        // Outside 1 to 100 there is no numeral, and the marker is left empty rather than a lone
        // dot.
        if (roman.empty())
            return roman;
        if (markerStyle_ == MARKER_LOWER_ROMAN) {
            for (char& c : roman)
                c = static_cast<char>(c - 'A' + 'a');
        }
        return roman + ".";
    }
    case MARKER_UPPER_ALPHA:
    case MARKER_LOWER_ALPHA: {
        // One byte, as "%c" writes it; a NUL byte ends the marker there.
        const int64_t code = (markerStyle_ == MARKER_UPPER_ALPHA ? 64 : 96) + static_cast<int64_t>(counter_);
        // The offsets 64 and 96 lie one below 'A' and 'a', so counter 3 gives 67 ("C.") or 99
        // ("c."). The sum is 64 bits wide so that a counter near INT32_MAX cannot overflow it.
        std::snprintf(buffer, sizeof buffer, "%c.", static_cast<unsigned char>(code & 0xFF));
        return std::string(buffer);
    }
    default:
        std::snprintf(buffer, sizeof buffer, "%d.", counter_);
        return std::string(buffer);
    }
}
