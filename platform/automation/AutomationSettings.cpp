#include "platform/automation/AutomationSettings.h"

#include "platform/automation/AutomationNames.h"
#include "platform/fs/RegularFile.h"

#include <QStandardPaths>

namespace qrx::automation {

QString AutomationSettings::FilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Talvesk/Quorix/automation.ini");
}

int AutomationSettings::HandshakeNumber()
{
    // Read directly, not through QSettings: its per-process cache would not
    // see a file rewritten within the same second.
    // A settings file is a few lines: anything past the bound, or a pipe at the name, is no setting.
    const RegularFile::Read file = RegularFile::read(FilePath(), 64 * 1024);
    if (!file.ok())
        return DefaultHandshakeNumber;
    const QString key = QStringLiteral("HandshakeNumber");
    for (const QByteArray& bytes : file.bytes.split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != key)
            continue;
        bool ok = false;
        const int number = line.mid(equals + 1).trimmed().toInt(&ok, 0);
        return ok && number >= 0 && number <= 0xFFFF ? number : DefaultHandshakeNumber;
    }
    return DefaultHandshakeNumber;
}

} // namespace qrx::automation
