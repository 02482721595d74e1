#pragma once

#include "platform/script/Procedure.h"

#include <QJSValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class ScriptHost;
struct ScriptGeneration;

// One module of the script engine. The global module's code runs at global
// scope, so every module sees its functions. A named module keeps its own
// persistent scope: each piece of code added later sees what earlier pieces
// declared, and two modules may declare the same names.
class ScriptModule
{
public:
    QString Name() const { return m_name; }
    bool IsGlobal() const { return m_global; }

    // Runs the code in the module's scope. False on any failure (a syntax
    // error, an error thrown by top-level code, the time limit), with the
    // host's LastError filled; error lines count from the code's first line.
    bool AddCode(const QString& code);

    // A function declared at the top level of this module's own code; never a
    // function of another module or a built-in, never a variable that holds a
    // function.
    std::optional<Procedure> FindProcedure(const QString& name) const;
    // All of them, in the order they were first declared.
    QList<Procedure> Procedures() const;

    // Calls the procedure with the arguments. False when it throws anything
    // (also a value that is not an Error object) or runs out of time, with
    // the host's LastError filled. The value it returned is kept in Result.
    bool Run(const Procedure& procedure, const QJSValueList& args);
    QJSValue Result() const { return m_result; }

private:
    friend class ScriptHost;
    ScriptModule(ScriptHost* host, ScriptGeneration* generation, const QString& name, bool global, QJSValue level);

    // The scope that receives named-module code, made again when a run that
    // cannot be caught (the time limit) ended the previous one.
    bool EnsureLevel() const;

    ScriptHost* m_host;
    ScriptGeneration* m_gen;
    QString m_name;
    bool m_global;
    mutable QJSValue m_level;
    mutable bool m_levelBroken = false;
    QStringList m_declared;
    QSet<QString> m_declaredSet;
    QJSValue m_result;
};
