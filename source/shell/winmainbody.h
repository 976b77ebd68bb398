#pragma once

// The program from start to end: text in UTF-8, SIGPIPE ignored, crash
// reports on, one copy per user (a second copy raises the first one's window
// and ends with 0), reports of an earlier crash sent, the main window with its
// window context, the media archive mounted, then the main loop until the
// window closes. Answers the exit status: 0 after a normal end or a hand-over
// to the running copy, 1 when no window or no GL context can be made (the
// reason on standard error), 2 for a bad command line.
//
//     morvanteska [--frames N] [--screenshots FOLDER]
//
// --frames N ends the program after N frames, as closing the window would
// (for timing start-up and frames). --screenshots FOLDER writes a picture of
// each screen the window reaches into the folder (for runs on a virtual
// display, where nobody sees the window).
int WinMainBody(int argc, char** argv);
