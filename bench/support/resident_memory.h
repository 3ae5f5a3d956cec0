#pragma once
// How much memory this process holds now (VmRSS of /proc/self/status), in kB; 0 when it
// cannot be read.
#include <QFile>

inline long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

inline double ResidentMiB() { return ResidentKb() / 1024.0; }
