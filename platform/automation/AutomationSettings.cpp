#include "platform/automation/AutomationSettings.h"

#include "platform/automation/AutomationNames.h"

#include <QSettings>
#include <QStandardPaths>

namespace qrx::automation {

QString AutomationSettings::FilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Talvesk/Quorix/automation.ini");
}

int AutomationSettings::HandshakeNumber()
{
    const QSettings settings(FilePath(), QSettings::IniFormat);
    bool ok = false;
    const int number = settings.value(QStringLiteral("HandshakeNumber")).toString().trimmed().toInt(&ok, 0);
    return ok && number >= 0 && number <= 0xFFFF ? number : DefaultHandshakeNumber;
}

} // namespace qrx::automation
