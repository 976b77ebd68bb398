#pragma once

// Makes the dialogs' pages known to the page factory by class name, so the
// main frame builds the real pages in place of their placeholders. The
// program calls it once before its main window starts.
void RegisterDialogPages();
