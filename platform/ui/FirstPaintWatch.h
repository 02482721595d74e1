#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Tells once that a window has been drawn: on the first paint of any of its
// widgets (the window's own widget may get none, its children covering it),
// or after `latestMs` when it is not drawn by then (started minimised). Work
// that the window's first sight need not wait for goes there.
class FirstPaintWatch : public QObject
{
    Q_OBJECT
public:
    FirstPaintWatch(QWidget* window, int latestMs);
    ~FirstPaintWatch() override;

signals:
    // Once, from the event loop, after the paint has ended.
    void Painted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fire();

    QPointer<QWidget> m_window;
    QTimer m_latest;
    bool m_fired = false;
};
