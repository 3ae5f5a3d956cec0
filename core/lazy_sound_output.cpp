#include "core/lazy_sound_output.h"

#include <QLibrary>

LazySoundOutput::LazySoundOutput(QString modulePath, QString programDir)
    : modulePath_(std::move(modulePath)), programDir_(std::move(programDir))
{
}

LazySoundOutput::~LazySoundOutput()
{
    // The player's code lives in the library: it goes first. The library stays loaded (the
    // audio thread's libraries do not like being unloaded while the process ends).
    player_.reset();
}

QString LazySoundOutput::modulePathIn(const QString& programDir)
{
    return programDir + QStringLiteral("/libkeyvora-sound.so");
}

SoundOutput* LazySoundOutput::player()
{
    if (tried_)
        return player_.get();
    tried_ = true;
    library_ = std::make_unique<QLibrary>(modulePath_);
    const auto make = reinterpret_cast<MakeSoundOutputFunction>(library_->resolve(kMakeSoundOutputSymbol));
    if (!make) {
        error_ = QStringLiteral("无法加载声音模块 %1：%2").arg(modulePath_, library_->errorString());
        return nullptr;
    }
    player_.reset(make(programDir_.toUtf8().constData()));
    return player_.get();
}

void LazySoundOutput::playWave(const QString& fullPath)
{
    if (SoundOutput* p = player())
        p->playWave(fullPath);
}

QString LazySoundOutput::musicCommand(const QString& command)
{
    if (SoundOutput* p = player())
        return p->musicCommand(command);
    return error_;
}
