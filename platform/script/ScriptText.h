#pragma once

#include <QByteArray>
#include <QString>

// The text of script files and script code as the engine takes it.
class ScriptText
{
public:
    // A script file's bytes as text: UTF-8 or UTF-16 when a byte-order mark
    // says so, UTF-16 when the bytes hold NULs (which text in a code page
    // never does), else the system code page.
    static QString DecodeFile(const QByteArray& bytes);

    // Code ready for the engine: without a leading byte-order mark, which the
    // engine would take for a stray character.
    static QString PrepareCode(const QString& code);
};
