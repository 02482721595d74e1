#include "document/CmdCompound.h"

void CmdCompound::SetEventListener(Document* oDocument)
{
    CommandBase::SetEventListener(oDocument);
    for (const auto& command : m_commands)
        command->SetEventListener(oDocument);
}

bool CmdCompound::Execute()
{
    if (m_commands.empty())
        return false;
    for (size_t done = 0; done < m_commands.size(); ++done) {
        bool ok = false;
        try {
            ok = m_commands[done]->Execute();
        } catch (...) {
            // Each command leaves the tree as it was when it throws; the
            // ones before it are taken back before the error goes on.
            for (size_t i = done; i-- > 0;)
                m_commands[i]->Undo();
            throw;
        }
        if (!ok) {
            for (size_t i = done; i-- > 0;)
                m_commands[i]->Undo();
            return false;
        }
    }
    return true;
}

bool CmdCompound::Undo()
{
    for (size_t undone = m_commands.size(); undone-- > 0;) {
        bool ok = false;
        try {
            ok = m_commands[undone]->Undo();
        } catch (...) {
            for (size_t i = undone + 1; i < m_commands.size(); ++i)
                m_commands[i]->Execute();
            throw;
        }
        if (!ok) {
            for (size_t i = undone + 1; i < m_commands.size(); ++i)
                m_commands[i]->Execute();
            return false;
        }
    }
    return true;
}
