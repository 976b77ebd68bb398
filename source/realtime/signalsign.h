#pragma once

class Label;

// The sign of a School signal at a minute or a bar, painted with the
// chart's sign label moved to (x, y): kind 0 stands under the low as a rise
// arrow in the rise colour, kind 1 over the high as a fall arrow in the fall
// colour, so that the sign says which way it points instead of showing its
// kind as a bare digit. The label's caption and colour are put back.
void PaintSignalSign(Label& sign, int kind, int x, int y);
