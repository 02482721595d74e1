#include "platform/ui/AccessKeyGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr const char* kLeaveKeys = "qrxLeaveAltKeys";

bool TakesTyping(const QWidget* w)
{
    if (w->property(kLeaveKeys).toBool())
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return false;
}

} // namespace

AccessKeyGuard::AccessKeyGuard(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

AccessKeyGuard::~AccessKeyGuard()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void AccessKeyGuard::LeaveKeys(QWidget* box)
{
    if (box)
        box->setProperty(kLeaveKeys, true);
}

bool AccessKeyGuard::IsStrayAccessKey(const QWidget* receiver, const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // The text box itself, or the view port of a multi-line one.
    for (const QWidget* w = receiver; w; w = w->parentWidget()) {
        if (TakesTyping(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// Every object of the process passes here, the web engine's own items too; they come from a
// library built without type information, which the sanitizer's type check cannot read.
__attribute__((no_sanitize("vptr"))) bool AccessKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    // A press reaches the widget only when no shortcut (no access key) took it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && IsStrayAccessKey(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
