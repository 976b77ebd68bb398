#pragma once

// Registers the market overview screens with the page factory, so the main
// frame makes them in place of its placeholders. Called once at start-up.
void RegisterOverviewPages();
