#pragma once

#include <QString>

// One job of a script package: a named entry point with the procedures it
// runs and the XPath of the web pages it applies to.
struct ScriptJob
{
    QString Id;
    QString Name;
    // -1 when the job element has a "type" attribute, else 0.
    qint32 ScriptType = 0;
    // The package's module when it was loaded.
    QString ModuleName;
    QString OnExec;
    QString OnDocument;
    QString MatchXPath;
    // Reserved; stays empty.
    QString ScriptSource;
};
