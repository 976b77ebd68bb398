#pragma once

// Registers the intraday pages of the stock page frame and the main frame's
// index strip with the page factory, so the frames make them in place of
// their placeholders, and the chart wall among the main frame's pages.
// Called once at start-up.
void RegisterRealtimePages();
