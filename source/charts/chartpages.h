#pragma once

// Registers the K-line chart pages of the page frames with the page factory,
// so the frames make them in place of their placeholders. Called once at
// start-up.
void RegisterChartPages();
