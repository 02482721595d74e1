#include "platform/script/ScriptHostCall.h"

#include "platform/script/ScriptWatchdog.h"

ScriptHostCall::ScriptHostCall()
    : m_watchdog(ScriptWatchdog::Current())
{
    if (m_watchdog)
        m_watchdog->HostCallStarted();
}

ScriptHostCall::~ScriptHostCall()
{
    if (m_watchdog)
        m_watchdog->HostCallEnded();
}
