#include "platform/script/ScriptHostCall.h"

#include "platform/script/ScriptWatchdog.h"

#include <QJSEngine>

std::vector<QJSEngine*>& ScriptHostCall::Frames()
{
    static std::vector<QJSEngine*> frames;
    return frames;
}

ScriptHostCall::ScriptHostCall()
    : m_watchdog(ScriptWatchdog::Current())
{
    std::vector<QJSEngine*>& frames = Frames();
    // Called by script code only when a run is directly beneath; a call that
    // arrives inside another host call (a message from another program while
    // a dialog waits) has no script to throw to.
    if (!frames.empty())
        m_caller = frames.back();
    frames.push_back(nullptr);
    if (m_watchdog)
        m_watchdog->HostCallStarted();
}

ScriptHostCall::~ScriptHostCall()
{
    if (m_watchdog)
        m_watchdog->HostCallEnded();
    Frames().pop_back();
}

bool ScriptHostCall::ThrowError(const QString& description, int number) const
{
    if (!m_caller)
        return false;
    QJSValue error = m_caller->newErrorObject(QJSValue::GenericError, description);
    error.setProperty(QStringLiteral("number"), number);
    m_caller->throwError(error);
    return true;
}
