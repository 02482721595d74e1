// What the benchmarks print beside their figures: the machine's load and a process's memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace qrx::bench {

// The load averages of the last 1, 5 and 15 minutes, as the kernel gives them; "?" when unknown.
inline QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() >= 3 ? QString::fromLatin1(parts[0] + ' ' + parts[1] + ' ' + parts[2]) : QStringLiteral("?");
}

// Resident kB of a process ("self" for this one), from its status file; 0 when unknown.
inline long RssKb(const QString& pid = QStringLiteral("self"))
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace qrx::bench
