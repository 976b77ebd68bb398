#pragma once

// Registers the fundamentals screens with the page factory, so the stock
// page frame makes them in place of its placeholders. Called once at start-up.
void RegisterFundamentalsPages();
