#pragma once
#include <string>

// Loading the reference tables at start-up, in this order: the string
// table, brokers, futures, stocks, stock signs, event tags, emoji, then the
// palette. Each loader registers its record class as the table's prototype,
// sets the key column where the table has one and loads the file of that
// name from the current file system (the media archive once it is mounted).
// A missing file leaves its table empty; the answer says whether it loaded.
bool LoadStringPresets();
bool LoadBrokerPresets();
bool LoadFuturePresets();
bool LoadStockPresets();
bool LoadStockSignPresets();
bool LoadEventTagPresets();
bool LoadEmojiPresets();
// Downloaded copies by full path; the caller clears the table first.
bool LoadStockPresetFile(const std::string& path);
bool LoadBrokerPresetFile(const std::string& path);

// All of the above in order, then InitPalette.
void LoadPresetTables();
// Empties every table (at shut-down).
void ClearPresetTables();
