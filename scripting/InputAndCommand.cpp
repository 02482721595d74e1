/*
 * Derives a binding's key from its window and index string, computed first.
 */
#include "scripting/InputAndCommand.h"

void InputAndCommand::Refresh()
{
    KeyCombinationIndexString = m_inputs.IndexString();
    m_id = Window + KeyCombinationIndexString;
    ShortcutKeyDescription = m_inputs.Description();
}
