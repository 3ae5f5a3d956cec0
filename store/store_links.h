#pragma once
// The connections the windows work through. The practice file is opened once per run; with a
// class server the trainer works on the server while it answers and keeps the practice file
// open beside it for the outbox and the roster kept for logging in.
#include "store/database.h"

struct StoreLinks {
    Database gConn;        // the practice database, opened once per run
    Database gImportConn;  // a second database file being imported
    Database gLocal;       // the practice file while gConn is the class server (outbox, kept roster)
};
