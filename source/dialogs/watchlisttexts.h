#pragma once

// String-table ids of the watch-list and search dialogs.
namespace WatchListText {

constexpr int kNoStockChosen = 82;       // OK before a known stock was given
constexpr int kGroupFull = 84;           // with the most stocks a group holds
constexpr int kAddStockTitle = 90;       // with "code(name)"
constexpr int kTooManyGroups = 91;       // with the most groups a member keeps
constexpr int kGroupNameEmpty = 251;
constexpr int kGroupsSaved = 252;
constexpr int kRenameGroupTitle = 253;
constexpr int kGroupNameBadCharacter = 257;

} // namespace WatchListText
