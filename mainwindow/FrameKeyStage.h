#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

// The shortcut keys' stage in front of the main window's menu shortcuts and
// access keys: a key press that the shortcut keys claim (every key while a
// sequence is pending, else a key that begins a binding) is overridden
// before a menu can take it. A document view's page then dispatches the key
// from its own key handler; anywhere else in the frame the stage dispatches
// it and, when it was the shortcut keys', the control does not get it too.
// There a key with Ctrl or Alt, or a function key, that no binding takes is
// dispatched as well: it may be one of the window's own keys (Ctrl+F, F6).
//
// Before the editor is ready, such a key is held and dispatched once it is.
//
// Outside a document view's page, a key without Ctrl or Alt other than a
// function key is claimed only while a sequence is pending: such keys type,
// move and press in the frame's controls and pages.
class FrameKeyStage : public QObject
{
    Q_OBJECT
public:
    // Watches the key presses of every widget in the frame.
    explicit FrameKeyStage(QWidget* frame);
    ~FrameKeyStage() override;

    // Until the editor is ready a job could not reach it: the keys that the
    // shortcut keys claim wait, and this dispatches them in order.
    void DispatchHeldKeys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Route { None, Page, Here };
    Route RouteOf(QWidget* receiver) const;
    // True when the override took the key (then the press is not delivered).
    bool Override(QWidget* receiver, QKeyEvent& event);

    struct HeldKey
    {
        int code = 0;
        bool shift = false;
        bool ctrl = false;
        bool alt = false;
    };
    // Remembers the press that follows the override, to keep it from every receiver.
    void Swallow(const QKeyEvent& event);

    QPointer<QWidget> m_frame;
    QList<HeldKey> m_held;
    // The press that follows an override that dispatched (same key, same
    // time), kept from every receiver.
    bool m_swallowing = false;
    int m_swallowKey = 0;
    quint64 m_swallowTime = 0;
};
