#include "document/RecoveryCopies.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/Documents.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// The document's file name (its title when it has none), made safe for a file name.
QString BaseName(const Document& document)
{
    QString base = document.HasFilePath() ? QFileInfo(document.FilePath()).completeBaseName() : document.Title();
    for (QChar& c : base)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return base.isEmpty() ? QStringLiteral("document") : base.left(100);
}

QString Suffix(const Document& document)
{
    const QString suffix = document.HasFilePath() ? QFileInfo(document.FilePath()).suffix() : QString();
    return suffix.isEmpty() ? QStringLiteral("xml") : suffix;
}

} // namespace

RecoveryCopies::Outcome RecoveryCopies::Write(const Documents& documents, const QString& folder)
{
    Outcome outcome;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool haveFolder = QDir().mkpath(folder);
    for (const auto& document : documents) {
        if (!document || document->Unchanged())
            continue;
        const QString stem = QDir(folder).filePath(BaseName(*document) + QLatin1Char('-') + stamp);
        const QString suffix = QLatin1Char('.') + Suffix(*document);
        QString path = stem + suffix;
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = stem + QLatin1Char('-') + QString::number(n) + suffix;
        if (haveFolder && Document::SaveDomToFile(document->DomDocument(), path))
            outcome.written << path;
        else
            outcome.failed << document->DisplayName();
    }
    return outcome;
}

QString RecoveryCopies::DefaultFolder()
{
    const Manager* m = GlobalModule::gManager.get();
    const QString base = m && !m->SettingsFolder().isEmpty() ? m->SettingsFolder() : QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Recovered"));
}

void RecoveryCopies::Report(const Outcome& outcome)
{
    for (const QString& path : outcome.written)
        std::fprintf(stderr, "quorix: unsaved changes kept in %s\n", qPrintable(QDir::toNativeSeparators(path)));
    for (const QString& name : outcome.failed)
        std::fprintf(stderr, "quorix: the unsaved changes of %s could not be kept\n", qPrintable(name));
    std::fflush(stderr);
}
