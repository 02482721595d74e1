#pragma once

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

namespace qrx::test {

// Watches the real message boxes shown while it lives: each box's text and
// whether it waited for its answer (shown modally). A box that waits is
// answered as soon as it shows, by `answer` for its text (OK when none is
// given), so that no test ever waits on a modal box: a box that should not
// have waited is recorded and closed, and the test goes on to fail.
class BoxWatch : public QObject
{
public:
    using Answer = std::function<QMessageBox::StandardButton(const QString& text)>;
    struct Shown
    {
        QString text;
        bool waited;
    };

    explicit BoxWatch(Answer answer = {})
        : m_answer(std::move(answer))
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~BoxWatch() override { QApplication::instance()->removeEventFilter(this); }

    // The message boxes on the screen now.
    static QList<QMessageBox*> Visible()
    {
        QList<QMessageBox*> boxes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                boxes << box;
        return boxes;
    }
    // Closes the boxes left on the screen, as the user would.
    static void CloseVisible()
    {
        for (QMessageBox* box : Visible())
            box->done(QMessageBox::Ok);
    }

    QList<Shown> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(watched) : nullptr;
        if (!box)
            return false;
        const bool waits = box->isModal();
        shown << Shown{box->text(), waits};
        if (waits) {
            const QMessageBox::StandardButton button = m_answer ? m_answer(box->text()) : QMessageBox::Ok;
            // Once its own loop runs: the box answers from there, as a click would.
            QMetaObject::invokeMethod(
                box, [box, button] { box->done(button); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    Answer m_answer;
};

} // namespace qrx::test
