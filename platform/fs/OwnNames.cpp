/*
 * Builds and recognises the names of short-lived files and folders by string work alone, without
 * looking at the disk. A test rebuilds the start its builder writes, marker included, and accepts
 * a name only when a tail of the exact length follows. Builder and test must change together, or
 * leftovers are no longer recognised.
 */
#include "platform/fs/OwnNames.h"

#include <QRandomGenerator>

namespace {

const QString kMarker = QStringLiteral("~quorix~");
constexpr int kSuffixLength = 8;

bool IsSuffix(QStringView text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

QString JournalWord(OwnNames::Copy kind)
{
    switch (kind) {
    case OwnNames::Copy::NewText:
        return QStringLiteral("saving~");
    case OwnNames::Copy::OldText:
        return QStringLiteral("before-save~");
    case OwnNames::Copy::Mark:
        break;
    }
    // Reached for Copy::Mark. The three words differ, so under one prefix a name fits one kind
    // only.
    return QStringLiteral("journal~");
}

} // namespace

// Nothing here checks that a name is free: on a clash the maker draws again, as SaveRoom does on
// EEXIST.
QString OwnNames::Suffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    // sizeof counts the closing NUL, hence the - 1: bounded(62) gives 0 to 61.
    for (int i = 0; i < kSuffixLength; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return suffix;
}

QString OwnNames::Working(const QString& fileName, const QString& suffix)
{
    return QLatin1Char('.') + fileName + kMarker + suffix;
}

bool OwnNames::IsWorking(const QString& name, const QString& fileName)
{
    const QString start = QLatin1Char('.') + fileName + kMarker;
    // For a.xml, ".a.xml~quorix~Ab3dE9xZ" leaves eight characters and passes; "saving~Ab3dE9xZ"
    // after the marker would leave fifteen and fail.
    return name.startsWith(start) && IsSuffix(QStringView(name).mid(start.size()), kSuffixLength);
}

QString OwnNames::Journal(const QString& prefix, Copy kind, const QString& suffix)
{
    return prefix + kMarker + JournalWord(kind) + suffix;
}

QString OwnNames::JournalSuffix(const QString& name, const QString& prefix, Copy kind)
{
    const QString start = prefix + kMarker + JournalWord(kind);
    // A match yields eight characters, so an empty result can only mean no match.
    if (!name.startsWith(start) || !IsSuffix(QStringView(name).mid(start.size()), kSuffixLength))
        return QString();
    return name.mid(start.size());
}

QString OwnNames::FolderMark()
{
    return QLatin1Char('.') + kMarker + QStringLiteral("made-here");
}

QString OwnNames::RunFolderTemplate()
{
    return kMarker + QStringLiteral("run~XXXXXX");
}

bool OwnNames::IsRunFolder(const QString& name)
{
    const QString start = kMarker + QStringLiteral("run~");
    // Six, not kSuffixLength: QTemporaryDir replaces the template's six X's.
    return name.startsWith(start) && IsSuffix(QStringView(name).mid(start.size()), 6);
}

QString OwnNames::HelpFolderTemplate()
{
    return kMarker + QStringLiteral("help~XXXXXX");
}

bool OwnNames::IsHelpFolder(const QString& name)
{
    const QString start = kMarker + QStringLiteral("help~");
    return name.startsWith(start) && IsSuffix(QStringView(name).mid(start.size()), 6);
}
