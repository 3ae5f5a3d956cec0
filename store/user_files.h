#pragma once
// A user's own files on a PC where the trainer is installed: made at the first start, so a
// new student (or a fresh home folder after a lab's disks were restored) needs no set-up.
#include <QString>

struct ProgramPaths;

// Where `paths` asks for it (paths.makeUserFiles), makes what is missing: the folders of the
// setting file and of the database (owner-only), and, when there is no database yet, the
// database itself. Its key is the user's own from their setting file or the environment;
// when neither gives one, a new random key is written into the user's setting file first
// (owner-only, every other line kept). A password from the system-wide file is never used
// for a new database: everyone in the students' group can read that file. An existing
// database is never touched. Returns an empty string, or what went wrong, in the user's
// words with the file concerned.
QString MakeUserFiles(const ProgramPaths& paths);
