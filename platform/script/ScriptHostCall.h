#pragma once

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

private:
    ScriptWatchdog* m_watchdog;
};
