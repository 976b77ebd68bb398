#pragma once

// A GL error flag left set by earlier code (the 2-D display, a query of an
// absent extension) would be blamed on the next call we check: drain the
// flags before a checked call, then ask once after it.
void DrainGlErrors();
// True when no error was recorded since the last drain; drains what is left.
bool GlCallsSucceeded();
