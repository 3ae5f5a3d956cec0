#pragma once
// Bringing blocks of figures into 数据块: from a text file (line 1 the title, line 2 the
// declared decimal places, integer places and figure count, then the figures), or from
// every block of another practice database file with the same password.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>

#include "core/import_text.h"
#include <optional>

struct AppContext;

// The file dialog's filters, in order: label, then patterns (";" between them).
struct ImportFilter {
    QString label;
    QString patterns;
};
const std::array<ImportFilter, 3>& ImportFileFilters();
// The same filters as one Qt file-dialog filter text: each entry is its label followed by
// " (" + its patterns + ")", entries separated by ";;". The label is shown as it stands.
QString ImportFileDialogFilter();

enum class ImportKind { Nothing, TextFile, DatabaseFile };
// What a chosen path is imported as: its last three characters, case ignored: "TXT" or "VQD".
ImportKind ImportKindOf(const QString& path);

struct ImportResult {
    ImportKind kind = ImportKind::Nothing;
    bool stored = false;         // at least one block was written to 数据块
    bool databaseRead = false;   // a database file was opened and read: the window runs its load steps again
};
// Asks for a file ("打开文件") and imports it by its kind. No file chosen: "没有选择文件".
ImportResult ImportBlocks(AppContext& ctx);

// Imports one text file as one block. Returns true when the block was stored; every way
// it can fail is told to the user, and then nothing is written.
bool ImportTextFile(AppContext& ctx, const QString& path);

struct DatabaseImportResult {
    bool fileRead = false;   // the file opened and has a table 数据块
    int stored = 0;          // blocks written to the practice database
    int refused = 0;         // blocks skipped because the user kept the existing one
};
// Imports every block of another database file, row by row; each row is stored whole or
// not at all. A file that cannot be opened or has no table 数据块 ends the import with a
// message before anything is written.
DatabaseImportResult ImportDatabaseFile(AppContext& ctx, const QString& path);
