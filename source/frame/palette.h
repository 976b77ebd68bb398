#pragma once
#include <cstdint>

#include "Vexo/base/color.h"

// The colours more than one screen draws with, by role. A screen names its
// colour here rather than writing the numbers again; a colour only one file
// uses may stay in that file. tools/check_registries.py keeps it so.
//
// Some roles come in near-identical versions that differ in how their
// numbers were first written: the market's red as bytes (62 / 255.0f) or
// rounded to three (0.243f) or four (0.2431f) decimals, the grid grey as
// 0.3f or as byte 76 (76 / 255.0f). They are different floats, and so
// different pixels here and there; each keeps its own name, by how it is
// written, so that every screen draws exactly as before.

// Prices: rise red above the reference, fall green below, flat white.
constexpr Color kRise{1.0f, 62 / 255.0f, 39 / 255.0f, 1.0f};  // "#ff3e27"
constexpr Color kFall{49 / 255.0f, 169 / 255.0f, 49 / 255.0f, 1.0f};  // "#31a931"
constexpr Color kRiseDec3{1.0f, 0.243f, 0.153f, 1.0f};
constexpr Color kFallDec3{0.192f, 0.663f, 0.192f, 1.0f};
constexpr Color kRiseDec4{1.0f, 0.2431f, 0.1529f, 1.0f};
constexpr Color kFallDec4{0.1922f, 0.6627f, 0.1922f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kFlat = kWhite;
// The same red and green packed (red in the low byte, alpha byte 0), for the
// rows and bars that keep their colour packed.
constexpr uint32_t kRisePacked = 0x00273EFFu;
constexpr uint32_t kFallPacked = 0x0031A931u;

// Plain colours: text, outlines and marks.
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};    // the highest price's box
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};  // the lowest price's box
constexpr Color kGold{0.973f, 0.788f, 0.110f, 1.0f};
constexpr Color kOutlineGrey{0.5f, 0.5f, 0.5f, 1.0f};

// Chart and table lines.
constexpr Color kGrid{0.3f, 0.3f, 0.3f, 1.0f};
constexpr Color kGrid76{76 / 255.0f, 76 / 255.0f, 76 / 255.0f, 1.0f};
constexpr Color kRowLine{64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f};
constexpr Color kVolumeBlue{119 / 255.0f, 122 / 255.0f, 255 / 255.0f, 1.0f};

// The filter pages' choice cells.
constexpr Color kSelectedCell{127 / 255.0f, 147 / 255.0f, 171 / 255.0f, 1.0f};
constexpr Color kPlainCell{62 / 255.0f, 77 / 255.0f, 97 / 255.0f, 1.0f};
