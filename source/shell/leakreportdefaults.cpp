// Built into the program in AddressSanitizer builds only.
//
// Mesa's software rasteriser (swrast_dri.so) loses two small blocks when a
// context that drew on an X11 window surface goes away. The program keeps the
// driver mapped to the end (see WinMainBody), so LeakSanitizer can name it and
// this suppression drops exactly those; the program's own leaks are still
// reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dri.so\n"; }
