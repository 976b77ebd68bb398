#pragma once

// Registers the intraday pages of the stock page frame with the page
// factory, so the frame makes them in place of its placeholders. Called
// once at start-up.
void RegisterRealtimePages();
