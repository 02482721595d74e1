#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMessageBox;

// The boxes that tell without waiting for their answer (a failed open of a
// batch, a file the opener asked for): one at a time, each taking the keys.
// Shown all at once they stacked, and once the top one was dismissed the keys
// went back to the frame while the rest stood unreachable behind it; a box
// shown while another program was active did not take the focus at all.
class MessageBoxQueue : public QObject
{
public:
    explicit MessageBoxQueue(QObject* parent);

    // Shows the box (it is deleted once dismissed), or keeps it until the boxes
    // shown before are dismissed.
    void Show(QMessageBox* box);
    // The box shown now; null for none.
    QMessageBox* Shown() const;
    qsizetype WaitingCount() const;

private:
    void Present(QMessageBox* box);
    void ShowNext();

    QPointer<QMessageBox> m_shown;
    QList<QPointer<QMessageBox>> m_waiting;
};
