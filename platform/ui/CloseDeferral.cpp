/*
 * Counts the live holds and, while there is one, refuses window closes and lists each frame once.
 * The end of the last hold empties the list and posts a new close to the frames. Closes arrive
 * through a direct call to Defer or through the filter that GuardFrame installs. Count and list
 * are unlocked globals, for the GUI thread alone.
 */
#include "platform/ui/CloseDeferral.h"

#include <QCloseEvent>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

int g_holds = 0;

QList<QPointer<QWidget>>& Pending()
{
    static QList<QPointer<QWidget>> frames;
    return frames;
}

class FrameCloseFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::Close && watched->isWidgetType()
               && CloseDeferral::Defer(static_cast<QCloseEvent*>(event), static_cast<QWidget*>(watched));
    }
};

} // namespace

CloseDeferral::Hold::Hold()
{
    ++g_holds;
}

CloseDeferral::Hold::~Hold()
{
    if (--g_holds > 0)
        return;
    // Emptied before the closes run, so that one refused again under a new hold is listed afresh.
    const QList<QPointer<QWidget>> frames = std::exchange(Pending(), {});
    for (const QPointer<QWidget>& frame : frames) {
        // Queued: the code that held the loop returns before the close runs;
        // a frame gone by then is skipped.
        if (frame)
            QMetaObject::invokeMethod(
                frame.data(), [frame] { frame->close(); }, Qt::QueuedConnection);
    }
}

bool CloseDeferral::Busy()
{
    return g_holds > 0;
}

bool CloseDeferral::Defer(QCloseEvent* event, QWidget* frame)
{
    if (g_holds == 0)
        return false;
    event->ignore();
    if (frame && !Pending().contains(frame))
        Pending().append(frame);
    return true;
}

void CloseDeferral::GuardFrame(QWidget* frame)
{
    if (frame)
        frame->installEventFilter(new FrameCloseFilter(frame));
}
