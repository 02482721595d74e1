#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace qrx::test {

// Runs fn on the next modal dialog of type T while it is shown, until fn has
// closed it; call it just before the code that opens the dialog. Tests never
// leave a real modal dialog waiting: fn must end it (done(), accept(),
// reject()), and a dialog that is still open after `limitMs` is rejected.
template <class T>
void OnModal(std::function<void(T*)> fn, int limitMs = 20000)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto dialog = std::make_shared<QPointer<T>>();
    auto seen = std::make_shared<bool>(false);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        *elapsed += timer->interval();
        if (!*seen) {
            *dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            *seen = !dialog->isNull();
        }
        if (*seen && !dialog->isNull() && QApplication::activeModalWidget() == dialog->data()) {
            if (*elapsed > limitMs)
                static_cast<QDialog*>(dialog->data())->reject();
            else
                fn(dialog->data());
        } else if (*seen || *elapsed > limitMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace qrx::test
