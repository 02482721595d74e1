#include "mainwindow/MessageBoxQueue.h"

#include <QMessageBox>

#include <algorithm>

MessageBoxQueue::MessageBoxQueue(QObject* parent)
    : QObject(parent)
{ }

void MessageBoxQueue::Show(QMessageBox* box)
{
    if (!box)
        return;
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Dismissed, or gone with its owner: the next one comes.
    connect(box, &QDialog::finished, this, &MessageBoxQueue::ShowNext);
    connect(box, &QObject::destroyed, this, &MessageBoxQueue::ShowNext);
    if (m_shown && m_shown->isVisible()) {
        m_waiting.append(box);
        return;
    }
    Present(box);
}

QMessageBox* MessageBoxQueue::Shown() const
{
    return m_shown;
}

qsizetype MessageBoxQueue::WaitingCount() const
{
    return std::count_if(m_waiting.begin(), m_waiting.end(),
                         [](const QPointer<QMessageBox>& b) { return !b.isNull(); });
}

void MessageBoxQueue::Present(QMessageBox* box)
{
    m_shown = box;
    box->show();
    // Brought up by a call from another program too, it takes the keys: Enter answers it.
    box->raise();
    box->activateWindow();
}

void MessageBoxQueue::ShowNext()
{
    if (m_shown && m_shown->isVisible())
        return;
    m_shown = nullptr;
    while (!m_waiting.isEmpty()) {
        const QPointer<QMessageBox> next = m_waiting.takeFirst();
        if (next) {
            Present(next);
            return;
        }
    }
}
