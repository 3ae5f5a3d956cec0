#pragma once
// A store whose statements differ between the two engines keeps one class for each: the
// practice file's (plain SQL, its rules checked here with this PC's clock) and the class
// server's (the server's own checked functions, its clock, its tables). The store's functions
// take whichever Database the caller holds and hand the work to the class of that Database's
// engine, picked here: the one place a store asks which engine it is on. The engine itself is
// fixed when the connection is made, so a slot that is given another connection (the class
// server's link swapping the program's connection) is served by the other class from its next
// call on.
#include <memory>

#include "store/database.h"

// What each engine's class of a store starts from: the connection it works on.
class EngineStore {
public:
    explicit EngineStore(const Database& db) : db_(db) {}
    virtual ~EngineStore() = default;

protected:
    const Database& db_;
};

template <typename Store, typename OnFile, typename OnServer, typename... Args>
std::unique_ptr<const Store> StoreForEngine(const Database& db, Args&&... args)
{
    if (db.isServer())
        return std::make_unique<const OnServer>(db, std::forward<Args>(args)...);
    return std::make_unique<const OnFile>(db, std::forward<Args>(args)...);
}
