#pragma once
// The connections the windows work through. The practice file is opened once per run; with a
// class server the trainer works on the server while it answers and keeps the practice file
// open beside it for the outbox and the roster kept for logging in.
#include <memory>

#include "store/database.h"
#include "store/session_store.h"

struct StoreLinks {
    Database gConn;        // the practice database, opened once per run
    Database gImportConn;  // a second database file being imported
    Database gLocal;       // the practice file while gConn is the class server (outbox, kept roster)
    // The practice file, wherever gConn points (the outbox's), and where finished sessions go:
    // chosen once, when the file is opened and again when the class server's link is made.
    Database file;
    std::unique_ptr<SessionStore> sessions;
};
