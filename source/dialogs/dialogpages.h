#pragma once

// Registers the dialogs the frames open by class name (the search and the
// watch-list group dialogs) with the page factory. Called once at start-up.
void RegisterDialogPages();
