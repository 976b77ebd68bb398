#include "platform/keymap.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

TEST(KeyMap, KeysymsToVirtualKeys)
{
    struct Case {
        unsigned long keysym;
        int key;
    } cases[] = {
        {XK_BackSpace, 8}, {XK_Tab, 9},       {XK_ISO_Left_Tab, 9}, {XK_Return, 13},  {XK_KP_Enter, 13},
        {XK_Escape, 27},   {XK_space, 32},    {XK_Prior, 33},       {XK_Next, 34},    {XK_End, 35},
        {XK_Home, 36},     {XK_Left, 37},     {XK_Up, 38},          {XK_Right, 39},   {XK_Down, 40},
        {XK_Insert, 45},   {XK_Delete, 46},   {XK_0, 48},           {XK_9, 57},       {XK_a, 65},
        {XK_A, 65},        {XK_z, 90},        {XK_Z, 90},           {XK_F1, 112},     {XK_F12, 123},
        {XK_Shift_L, 16},  {XK_Control_R, 17}, {XK_Alt_L, 18},      {XK_KP_0, 96},    {XK_KP_9, 105},
        {XK_KP_Add, 107},  {XK_KP_Home, 36},  {XK_semicolon, 186},  {XK_comma, 188},  {XK_minus, 189},
        {XK_period, 190},  {XK_slash, 191},   {XK_apostrophe, 222}, {XK_eacute, 0},   {0x1004e2d, 0},
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyMap::VirtualKey(c.keysym), c.key) << std::hex << c.keysym;
}

TEST(KeyMap, KeypadKeysGiveTheirMainBlockTwinsCodes)
{
    // With Num Lock off the keypad moves the caret as the main block's keys
    // do, and the right-hand modifiers are the left-hand ones.
    const struct {
        unsigned long keypad;
        unsigned long twin;
    } pairs[] = {
        {XK_KP_Prior, XK_Prior},   {XK_KP_Next, XK_Next},     {XK_KP_End, XK_End},
        {XK_KP_Home, XK_Home},     {XK_KP_Left, XK_Left},     {XK_KP_Up, XK_Up},
        {XK_KP_Right, XK_Right},   {XK_KP_Down, XK_Down},     {XK_KP_Insert, XK_Insert},
        {XK_KP_Delete, XK_Delete}, {XK_KP_Enter, XK_Return},  {XK_ISO_Left_Tab, XK_Tab},
        {XK_Shift_R, XK_Shift_L},  {XK_Control_R, XK_Control_L}, {XK_Alt_R, XK_Alt_L},
    };
    for (const auto& p : pairs) {
        EXPECT_NE(KeyMap::VirtualKey(p.twin), 0) << std::hex << p.twin;
        EXPECT_EQ(KeyMap::VirtualKey(p.keypad), KeyMap::VirtualKey(p.twin)) << std::hex << p.keypad;
    }
    // The keypad's digits and operators have codes of their own, in order.
    const unsigned long digits[] = {XK_KP_0, XK_KP_1, XK_KP_2, XK_KP_3, XK_KP_4,
                                    XK_KP_5, XK_KP_6, XK_KP_7, XK_KP_8, XK_KP_9};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(KeyMap::VirtualKey(digits[i]), 96 + i) << i;
    const struct {
        unsigned long keysym;
        int key;
    } operators[] = {{XK_KP_Multiply, 106}, {XK_KP_Add, 107},     {XK_KP_Separator, 108},
                     {XK_KP_Subtract, 109}, {XK_KP_Decimal, 110}, {XK_KP_Divide, 111}};
    for (const auto& o : operators)
        EXPECT_EQ(KeyMap::VirtualKey(o.keysym), o.key) << std::hex << o.keysym;
}

}  // namespace
