/*
 * Runs steps in order and takes them back in reverse. When a step fails, Execute undoes the steps
 * finished before it, and Undo runs the steps it had already undone again. A step added with a
 * maker gets its command on the first run and keeps it for undo and redo.
 */
#include "document/CmdCompound.h"

#include "document/Document.h"

void CmdCompound::Add(CommandPtr command)
{
    m_steps.push_back({std::move(command), {}});
}

void CmdCompound::AddLater(std::function<CommandPtr()> make)
{
    m_steps.push_back({nullptr, std::move(make)});
}

// SetRedrawViewsOnce has to be called before this, because commands that already exist get their
// listener here; those from AddLater get it when they are made.
void CmdCompound::SetEventListener(Document* oDocument)
{
    CommandBase::SetEventListener(oDocument);
    for (const Step& step : m_steps)
        if (step.command)
            step.command->SetEventListener(ListenerOfCommands());
}

bool CmdCompound::Execute()
{
    if (m_steps.empty())
        return false;
    for (size_t done = 0; done < m_steps.size(); ++done) {
        Step& step = m_steps[done];
        bool ok = false;
        try {
            if (!step.command && step.make) {
                step.command = step.make();
                if (step.command)
                    step.command->SetEventListener(ListenerOfCommands());
            }
            ok = step.command && step.command->Execute();
        } catch (...) {
            // A command leaves the tree as it was when it throws; those before
            // it are taken back before the error goes on.
            UndoFirst(done);
            throw;
        }
        if (!ok) {
            UndoFirst(done);
            return false;
        }
    }
    RedrawViews();
    return true;
}

bool CmdCompound::Undo()
{
    for (size_t undone = m_steps.size(); undone-- > 0;) {
        bool ok = false;
        try {
            ok = m_steps[undone].command && m_steps[undone].command->Undo();
        } catch (...) {
            RedoFrom(undone + 1);
            throw;
        }
        if (!ok) {
            // With steps 0, 1 and 2, a refusal at step 1 comes after step 2 was undone, so
            // RedoFrom(2) runs that one again.
            RedoFrom(undone + 1);
            return false;
        }
    }
    RedrawViews();
    return true;
}

void CmdCompound::RedrawViews() const
{
    if (m_redrawOnce && EventListener())
        EventListener()->RefreshAllViews();
}

void CmdCompound::UndoFirst(size_t count)
{
    // The steps below count have all run, so each one has its command.
    for (size_t i = count; i-- > 0;)
        m_steps[i].command->Undo();
}

void CmdCompound::RedoFrom(size_t from)
{
    for (size_t i = from; i < m_steps.size(); ++i)
        m_steps[i].command->Execute();
}
