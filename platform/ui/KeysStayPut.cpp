#include "platform/ui/KeysStayPut.h"

#include <QApplication>
#include <QWidget>

KeysStayPut::KeysStayPut()
    : m_keys(QApplication::focusWidget())
{ }

KeysStayPut::~KeysStayPut()
{
    // A box or dialog the step showed keeps them: it sits in a window of its own.
    if (m_keys && m_keys->isVisible() && QApplication::focusWidget() != m_keys
        && m_keys->window() == QApplication::activeWindow())
        m_keys->setFocus(Qt::OtherFocusReason);
}
