#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace qrx::automation {

// Calls members of the editor's automation object over the user's session
// bus, one message per call (no introspection first). A call waits for its
// answer up to the timeout: a member may show a dialog and wait for the user.
// When the bus can start the editor (an installed service file), the first
// call does.
class AutomationClient
{
public:
    enum class Outcome {
        Answered, // the member ran; its result is in the value
        NoEditor, // no session bus, or nobody serves the name and the bus could not start anyone
        Failed,   // the call reached the bus but failed (error reply, timeout, the editor ended)
    };

    static constexpr int DefaultTimeoutMs = 10 * 60 * 1000;

    explicit AutomationClient(int timeoutMs = DefaultTimeoutMs);

    Outcome Call(const QString& member, const QVariantList& arguments, QVariant* result = nullptr);
    // The error name and message of the last call that did not answer.
    QString LastError() const { return m_error; }

private:
    int m_timeoutMs;
    QString m_error;
};

} // namespace qrx::automation
