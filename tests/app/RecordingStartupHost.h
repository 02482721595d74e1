#pragma once

#include "app/EditorStartupHost.h"

#include <QStringList>

// The editor's own start-up host, with the built program folder and message
// boxes that are recorded instead of shown.
class RecordingStartupHost : public EditorStartupHost
{
public:
    QString ProgramFolder() override { return QStringLiteral(QRX_PROGRAM_DIR); }
    void MessageBox(const QString& text, const QString& title) override { messages << title + u'|' + text; }
    QStringList messages;
};
