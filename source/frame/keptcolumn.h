#pragma once

class Control;
class CustomUI;

// A column at a screen's right (an order book beside its chart) whose text
// follows its width. In a host's area narrower than the window's own scale
// makes the screen (a page beside the heat map), the column takes the width
// that scale gives it, growing leftwards, so that its type is no smaller
// than in a page of full width; what lies left of it is narrowed in
// proportion to make room, the screen's background aside. A column already
// that wide (within a twentieth), or one that would take more than half of what lies left of it,
// stays as it is; so a second call changes nothing.
void KeepColumnAtWindowScale(CustomUI& screen, Control* column);
