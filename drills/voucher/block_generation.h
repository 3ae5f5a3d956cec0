#pragma once
// Generating a new block of voucher figures: the questions it asks and the cue it plays
// around DataBlockStore, which only stores.
#include <QString>
#include <optional>

struct AppContext;

// Makes a block of 2000 figures and stores it under a title the user gives (proposed:
// today's date). A title already in the table is overwritten only when the user agrees.
// Returns the title to append to the window's list (and select) when the block was stored;
// nullopt when the user refused the overwrite or the database failed (both are told).
std::optional<QString> GenerateBlock(AppContext& ctx);
