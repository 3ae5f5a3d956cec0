#pragma once
// Where a new block of figures goes when its title is taken: over the old one if the user
// agrees, and never on the class server, which keeps every block as it was first stored.
#include <QString>
#include <optional>

struct AppContext;
class DataBlockStore;

struct TitlePlace {
    bool store = false;                  // false: not stored
    std::optional<qint64> overwrite;     // the row written over, when the user agreed
    bool told = false;                   // not stored, and the user was told why
};
// A free title stores a new row. A taken one asks `question` (on the class server it tells
// the user that the block stays as it is instead, and nothing is stored).
TitlePlace PlaceForTitle(AppContext& ctx, const DataBlockStore& store, const QString& title, const QString& question);
