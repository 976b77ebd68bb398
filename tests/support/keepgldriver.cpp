/*
 * Passes the keep-loaded call to platform code and filters leak reports.
 */
#include "keepgldriver.h"

#include "platform/keepgldriver.h"

// LeakSanitizer matches substrings, so this covers swrast_dri.so.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dri.so\n"; }

void KeepGlDriverLoaded() { KeepGlDriverMapped(); }
