#pragma once

// Registers the stock list screens with the page factory, so that page
// frames make their list views by class name. Called once at start-up.
void RegisterListPages();
