// The asset maker: draws the trainer's pictures and writes its cues and music into the
// program folder given as the only argument. Runs at build time, headless.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

#include "cues.h"
#include "icon.h"
#include "music.h"
#include "pictures.h"

namespace {

// Written through a temporary file and renamed into place, so a trainer or a test that reads
// the folder while a second build runs the maker never sees half a file.
void WriteFile(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: keyvora-make-assets <program folder>\n");
        return 2;
    }
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    try {
        const QStringList pictures = DrawPictures(programDir) + DrawIcon(programDir);
        int sounds = 0;
        for (const WaveCue& cue : SynthesiseCues()) {
            WriteFile(programDir + "/sound/" + QString::fromStdString(cue.fileName), cue.bytes);
            ++sounds;
        }
        for (const MusicPiece& piece : ComposeMusic()) {
            WriteFile(programDir + "/sound/" + QString::fromStdString(piece.fileName), piece.bytes);
            ++sounds;
        }
        std::printf("keyvora-make-assets: %d pictures, %d sounds in %s\n", static_cast<int>(pictures.size()), sounds,
                    qPrintable(programDir));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keyvora-make-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
