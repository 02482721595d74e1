#pragma once

#include "platform/script/ScriptModule.h"

#include <QJSValue>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QJSEngine;
class QObject;
class ScriptWatchdog;
struct ScriptGeneration;

namespace qrx::xml {
class DomNode;
}

// The script engine of the editor: JavaScript in named modules, with host
// objects added under global names. One per controller.
//
// Every call that runs script code (AddCode, FindProcedure, Run) reports its
// failure in LastError. A run that executes script code longer than the time
// limit is stopped and fails; the engine stays usable.
class ScriptHost
{
public:
    struct Error
    {
        bool set = false;
        QString description;
        int line = 0;   // in the code given to AddCode, counted from 1; 0 when unknown
        int number = 0; // the thrown object's "number", else a code for its kind
    };

    // The module every other module sees, and that "" names.
    static const QString GlobalModuleName;

    ScriptHost();
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // False when the engine could not be set up; nothing runs then.
    bool Ready() const;

    // A fresh engine: all module code and all added objects go, and module
    // pointers handed out before are no longer valid. Called while a script
    // runs (from a host call), the running code finishes on the old engine,
    // and what is added after the reset goes to the new one; the old engine
    // and its modules go at the next turn of the event loop after the
    // outermost run returned.
    void Reset();

    // Makes the object visible to scripts under the name: its own public slots
    // and invokable methods, and its properties. The object stays the
    // caller's (the engine never deletes it, nor can a script).
    void AddObject(const QString& name, QObject* object);

    // The module of that name ("" and "Global": the global module); a new one
    // when it does not exist and create is set, else null.
    ScriptModule* Module(const QString& name, bool create);

    // Time a run may spend in script code; zero or negative: no limit.
    void SetTimeout(int milliseconds);
    int Timeout() const;

    // True while script code is on the stack.
    bool Running() const;

    // A DOM node as scripts see it (null for a null node), for procedure arguments.
    QJSValue NodeValue(const qrx::xml::DomNode& node);

    Error LastError;

private:
    friend class ScriptModule;
    std::unique_ptr<ScriptGeneration> MakeGeneration();
    void InterruptAll();
    // Runs script code inside the run bookkeeping (watchdog, deferred engine disposal).
    template <typename F>
    QJSValue Guarded(F&& body)
    {
        BeginRun();
        const QJSValue result = body();
        EndRun();
        return result;
    }
    QJSValue Call(const QJSValue& fn, const QJSValueList& args)
    {
        return Guarded([&] { return fn.call(args); });
    }
    void ReserveHeap(ScriptGeneration& generation);
    void BeginRun();
    void EndRun();
    void DisposeRetired();
    // Fills LastError from the result of a guarded call ({ok, v} or
    // {ok: false, e, d}), or from a call cut short. False when it failed.
    bool TakeResult(const QJSValue& result);
    // Fills LastError from a thrown value, described by the engine's own code.
    void TakeThrown(const QJSValue& thrown, const QJSValue& describe);
    void SetDescribed(const QJSValue& described);
    void SetCutShortError(const QJSValue& value);
    void SetBrokenError();

    std::unique_ptr<ScriptWatchdog> m_watchdog;
    std::unique_ptr<ScriptGeneration> m_current;
    // Receives the deferred disposal of replaced engines.
    std::unique_ptr<QObject> m_context;
    // Engines replaced while a script was running on them.
    std::vector<std::unique_ptr<ScriptGeneration>> m_retired;
    int m_depth = 0;
    // The kind of the last error ("SyntaxError", ...), "" when unknown.
    QString m_lastErrorName;
    // Guards the list of live engines, which the watchdog's thread interrupts.
    std::mutex m_enginesMutex;
    std::vector<QJSEngine*> m_liveEngines;
};
