#pragma once

#include <QString>

#include <vector>

class QJSEngine;
class ScriptHost;
class ScriptWatchdog;

// Marks a host member called from a script, for its whole lifetime: the time
// it takes (a dialog waiting for the user, editor work) is not counted against
// the script's time limit. Declare one first thing in every member that
// scripts call. Outside a run it does nothing.
class ScriptHostCall
{
public:
    ScriptHostCall();
    ~ScriptHostCall();
    ScriptHostCall(const ScriptHostCall&) = delete;
    ScriptHostCall& operator=(const ScriptHostCall&) = delete;

    // Makes the script statement that called the member throw an Error with
    // the description and number, which the script can catch. False when the
    // member was not called by script code (another program, the editor
    // itself), which must then report the failure its own way.
    bool ThrowError(const QString& description, int number) const;

private:
    friend class ScriptHost;
    // What is on the stack, innermost last: the engine of each run of script
    // code, null for each host call.
    static std::vector<QJSEngine*>& Frames();

    ScriptWatchdog* m_watchdog;
    // The engine whose script code called this member; null otherwise.
    QJSEngine* m_caller = nullptr;
};
