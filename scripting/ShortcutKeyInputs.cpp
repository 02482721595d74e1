/*
 * Keeps a list of key combinations together with the joined index text used for table lookups, and
 * converts the list to and from the stored number pairs. Whatever changes the list must change the
 * cached text with it.
 */
#include "scripting/ShortcutKeyInputs.h"

#include <QStringList>

namespace {

// A part joins with "," once the text is not empty.
void Join(QString& text, const QString& part)
{
    if (text.isEmpty())
        text = part;
    else
        text += QLatin1Char(',') + part;
}

bool ReadShort(const QString& part, short& value)
{
    bool ok = false;
    const int number = part.toInt(&ok, 10);
    if (!ok || number < -32768 || number > 32767)
        return false;
    value = short(number);
    return true;
}

} // namespace

void ShortcutKeyInputs::Add(std::shared_ptr<ShortcutKeyInput> input)
{
    if (!input || !input->IsDefinableKey)
        return;
    // Read before the pointer is moved away; a later change to the shared object does not reach
    // the cached text.
    Join(m_indexString, input->IndexString());
    m_items.append(std::move(input));
}

QString ShortcutKeyInputs::Description() const
{
    QString text;
    for (const auto& input : m_items)
        Join(text, input->Description());
    return text;
}

void ShortcutKeyInputs::Clear()
{
    m_items.clear();
    m_indexString.clear();
}

bool ShortcutKeyInputs::Parse(const QString& text)
{
    Clear();
    if (text.isEmpty())
        return true;
    // In "2,75,2,67" each pair is modifiers and code, giving "^K,^C". An empty text has returned
    // above, as splitting it would give one part, an odd number.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() % 2 != 0)
        return false;
    QList<std::shared_ptr<ShortcutKeyInput>> items;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        short flags = 0;
        short code = 0;
        if (!ReadShort(parts[i], flags) || !ReadShort(parts[i + 1], code))
            return false;
        auto input = std::make_shared<ShortcutKeyInput>();
        input->SetModifiers(flags);
        input->SetKeyCode(code);
        // Kept even when not definable, so that the text formats back as read.
        items.append(std::move(input));
    }
    // Taken over only once every pair has been read, so a bad last part leaves nothing behind.
    m_items = std::move(items);
    for (const auto& input : m_items)
        Join(m_indexString, input->IndexString());
    return true;
}

QString ShortcutKeyInputs::Format() const
{
    QStringList numbers;
    for (const auto& input : m_items)
        numbers << QString::number(input->Modifiers()) << QString::number(input->KeyCode());
    return numbers.join(QLatin1Char(','));
}

ShortcutKeyInputs ShortcutKeyInputs::Clone() const
{
    ShortcutKeyInputs copy;
    // Add drops members that are not definable, so the copy of "2,75,0,9" has one member.
    for (const auto& input : m_items)
        copy.Add(input->Clone());
    return copy;
}
