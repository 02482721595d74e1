#pragma once

#include "platform/html/HtmlEventType.h"

#include <QList>
#include <QString>

namespace qrx::html {

// Form state of one control as the page holds it.
struct HtmlControlState
{
    quint32 handle = 0;
    QString value;
    bool checked = false;
    int selectedIndex = -1;
};

// One event captured in the page (or made by the simulator), with the page state
// that rides along. Handle 0 as target means the window.
struct HtmlPageEvent
{
    HtmlEventType type = HtmlEventType::Click;
    quint32 target = 0;
    quint32 related = 0;
    int keyCode = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    int button = 0;
    int x = 0;
    int y = 0;
    quint64 pageSeq = 0;           // last patch batch the page had applied
    QList<HtmlControlState> state; // dirty controls
    quint32 activeElement = 0;     // 0: unknown, leave as is
    int scrollTop = -1;            // body scroll position; -1: unknown
};

} // namespace qrx::html
