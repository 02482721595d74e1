/*
 * Classifies and names one key by its code, and builds the texts made of modifiers and name.
 * SetKeyCode has to run before the texts mean anything: it sets the name and the flag that
 * Description and IndexString test first, both giving "" without it.
 */
#include "scripting/ShortcutKeyInput.h"

namespace {

// Names of the definable keys other than the letters.
QString NamedKey(short code)
{
    switch (code) {
    case 32:
        return QStringLiteral("Space");
    case 13:
        return QStringLiteral("Return");
    case 37:
        return QStringLiteral("Left");
    case 38:
        return QStringLiteral("Up");
    case 39:
        return QStringLiteral("Right");
    case 40:
        return QStringLiteral("Down");
    case 27:
        return QStringLiteral("Escape");
    case 8:
        return QStringLiteral("Back");
    case 46:
        return QStringLiteral("Delete");
    case 45:
        return QStringLiteral("Insert");
    case 36:
        return QStringLiteral("Home");
    case 35:
        return QStringLiteral("End");
    case 33:
        return QStringLiteral("PageUp");
    case 34:
        return QStringLiteral("PageDown");
    default:
        break;
    }
    // Code 116 gives 116 - 111 = 5, so "F5"; the range covers F1 to F12.
    if (code >= 112 && code <= 123)
        return QStringLiteral("F%1").arg(code - 111);
    return {};
}

} // namespace

void ShortcutKeyInput::SetKeyCode(short keyCode)
{
    m_keyCode = keyCode;
    IsDefinableKey = true;
    IsEffectiveKey = true;
    if (keyCode >= 65 && keyCode <= 90) {
        m_keyName = QChar(keyCode);
        return;
    }
    // Shift, Ctrl and Alt alone are no key of a shortcut, and of all codes only these also lose
    // IsEffectiveKey.
    if (keyCode == 16 || keyCode == 17 || keyCode == 18) {
        IsDefinableKey = false;
        IsEffectiveKey = false;
        return;
    }
    const QString name = keyCode == 9 ? QString() : NamedKey(keyCode);
    if (name.isEmpty()) {
        // The name is left as it was: only the flags tell that it is stale.
        IsDefinableKey = false;
        return;
    }
    m_keyName = name;
}

QString ShortcutKeyInput::Description() const
{
    if (!IsDefinableKey)
        return {};
    QString text;
    if (Ctrl)
        text += QStringLiteral("Ctrl+");
    if (Shift)
        text += QStringLiteral("Shift+");
    if (Alt)
        text += QStringLiteral("Alt+");
    return text + m_keyName;
}

// The marks have the fixed order ^, +, &, since lookups compare the whole text; no key name holds
// a mark or a comma, so joined sequences stay unambiguous.
QString ShortcutKeyInput::IndexString() const
{
    if (!IsDefinableKey)
        return {};
    QString text;
    if (Ctrl)
        text += QLatin1Char('^');
    if (Shift)
        text += QLatin1Char('+');
    if (Alt)
        text += QLatin1Char('&');
    return text + m_keyName;
}

ShortcutKeyInput ShortcutKeyInput::Clone() const
{
    ShortcutKeyInput copy;
    copy.Alt = Alt;
    copy.Ctrl = Ctrl;
    copy.Shift = Shift;
    // Setting the code works out name and flags anew, so a stale name is not carried over.
    copy.SetKeyCode(m_keyCode);
    return copy;
}

void ShortcutKeyInput::SetModifiers(int flags)
{
    Ctrl = (flags & CtrlFlag) != 0;
    Shift = (flags & ShiftFlag) != 0;
    Alt = (flags & AltFlag) != 0;
}

int ShortcutKeyInput::Modifiers() const
{
    // The flags are separate bits, so the sum is the mask: Ctrl+Shift gives 3.
    return (Alt ? AltFlag : 0) + (Ctrl ? CtrlFlag : 0) + (Shift ? ShiftFlag : 0);
}
