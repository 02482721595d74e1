#pragma once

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Route { None, Page, Here };
    Route RouteOf(QWidget* receiver) const;
    // True when the override took the key (then the press is not delivered).
    bool Override(QWidget* receiver, QKeyEvent& event);

    QPointer<QWidget> m_frame;
    // The press that follows an override that dispatched (same key, same
    // time), kept from every receiver.
    bool m_swallowing = false;
    int m_swallowKey = 0;
    quint64 m_swallowTime = 0;
};
