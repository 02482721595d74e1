#pragma once

#include <QPointer>

class QWidget;

// Keeps the keys where they are across one step that would take them for a
// window of its own: a child of a multiple-document area takes the keys as it
// is activated or shown, and there is no way to ask it not to. The widget that
// had them gets them back as the step ends, before any event is handled.
class KeysStayPut
{
public:
    KeysStayPut();
    ~KeysStayPut();
    KeysStayPut(const KeysStayPut&) = delete;
    KeysStayPut& operator=(const KeysStayPut&) = delete;

private:
    QPointer<QWidget> m_keys;
};
