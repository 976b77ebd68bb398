#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"
#include "Vexo/display/shaperect.h"

// Texts, numbers and colours that every quote, list and chart screen shows
// the same way. Everything here runs on the main thread; only the palette
// keeps state, filled once at start-up.

// Colours --------------------------------------------------------------------

// The market's colours: prices above the reference are red, below green.
constexpr const char* kRiseColorText = "#ff3e27";
constexpr const char* kFallColorText = "#31a931";
constexpr const char* kUnchangedColorText = "#ffffff";

// "#rrggbb" of a packed colour (red in the low byte); alpha is dropped.
std::string ColorToHex(uint32_t packed);
// "#rrggbb" (either case) with alpha 1. Anything else, including a text
// that is too short or holds other characters, gives opaque black.
Color ParseHexColor(const std::string& text);
// Rise red above the reference, fall green below, white otherwise.
Color PriceColor(float reference, float price);
// Truncation toward zero that a NaN (0), an infinity or a huge value (held
// to the int range) cannot make undefined.
int TruncToInt(double value);
// The colour of a change level: strings 11001 to 11008 for percentages at
// or above 7.5, 5, 2.5, 0, -2.5, -5, -7.5 and -10; exactly 0 uses 11009;
// below -10 (or not a number) opaque black.
Color ChangeLevelColor(float percent);

// The application palette: entry i is string 7001 + i. Filled by
// InitPalette once the string table is loaded; black and empty before.
constexpr int kPaletteSize = 20;
void InitPalette();
// Entries outside 0 to 19 answer opaque black and an empty text.
Color GetPaletteColor(int index);
std::string GetPaletteColorText(int index);

// Comparisons and rounding ---------------------------------------------------

// |a - b| <= 0.0001.
bool NearlyEqual(double a, double b);
// x rounded to n decimals, halves away from zero; x itself for n < 0 and
// for values that cannot be rounded (not finite, or too large).
float RoundTo(float x, int n);
// A change percent as a list writes it, to the hundredth: one that rounds
// to nothing is 0 (white and unsigned, never "-0.00%"), and its colour and
// sign follow what is written.
float ChangePercentAsWritten(float percent);
// A percentage as a board writes it in whole percent (string 70), halves to
// even as printf rounds them: one that rounds to nothing is 0, written "0%"
// (never "-0%"), unsigned and white, and its colour and sign follow what is
// written rather than the unrounded figure.
struct WholePercent {
    float value;      // the figure written: 0 (never -0) when it rounds to nothing
    std::string text; // "12%", "-3%", "0%"
    bool Flat() const { return value == 0.0f; }
};
WholePercent WholePercentAsWritten(float percent);

// Price texts ------------------------------------------------------------------

// The price b against the reference a: b in two decimals (or in the axis
// format of the smaller of a and b), then with showChange and a positive
// reference the signed change and string 22 with the percentage, with
// showArrow string 1 or 2 for a rise or fall, and with colourTag all of it
// inside string 115 with the market colour.
std::string FormatPriceChange(float reference, float price, bool showChange, bool showArrow, bool colourTag,
                              bool levelDecimals);
// The grid step in cents for values of x's size, and the printf format
// for them.
int ChooseAxisFormat(float x, std::string& format);
// Top and bottom of a price axis from minimum to maximum in whole steps.
void SnapAxisRange(float maximum, float minimum, int steps, float& top, float& bottom, std::string& format);

// Axis steps -------------------------------------------------------------------

// A grid step for volumes up to x.
int ChooseVolumeGridStep(float x);
// A round axis maximum a little above x.
float NiceAxisMax(float x);
// A value a tenth above (below) value, rounded up (down) to a multiple of
// step at its two leading digits.
int NiceCeil(int value, int step);
int NiceFloor(int value, int step);

// Number texts -----------------------------------------------------------------

// value / divisor with up to three decimals, trailing zeros removed.
std::string FormatLots(int value, int divisor);
// "1,234,567"; "-123".
std::string FormatThousands(int value);
// Grouped integer digits and the given number of decimals: "-1,234.50".
void FormatNumberThousands(double value, int decimals, std::string& out);
// Below 10000 the whole number; above, in units of 10^4 (string 35) or
// 10^8 (string 36) with the given decimals; signed adds "+" to positives.
void FormatBigNumber(double value, std::string& out, int decimals, bool isSigned);

// Clock, version and input tests ---------------------------------------------

// The current Taiwan wall clock against hour:minute (seconds ignored).
bool IsClockAtOrAfter(int hour, int minute);
bool IsClockAtOrBefore(int hour, int minute);
// Dot-separated versions compared part by part (a missing part is 0):
// negative when a is older than b, 0 when equal, positive when newer.
int CompareVersions(const std::string& a, const std::string& b);
// Whether the given version is newer than the program's.
bool IsNewerVersion(const std::string& text);
// True when every character is an ASCII letter or digit (true for the
// empty text; false for text that is not well-formed UTF-8).
bool IsAsciiAlnumOnly(const std::string& text);
// Removes every ch; false (text unchanged) when there was none.
bool RemoveChar(std::string& text, char ch);
// Whether the two rectangles share any area (right and bottom exclusive).
bool RectsOverlap(const ShapeRect& a, const ShapeRect& b);
