#pragma once

// Makes the dialogs and pages the frames open by class name known to the page
// factory (the search, the watch-list group dialogs, the settings pages), so
// the real screens stand in place of their placeholders. The program calls it
// once before its main window starts.
void RegisterDialogPages();
