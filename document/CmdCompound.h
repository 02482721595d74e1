#pragma once

#include "document/CommandBase.h"

#include <functional>
#include <memory>
#include <vector>

// Runs a list of commands as one undo step: Execute runs them in order, Undo
// undoes them in reverse order, each reporting to the document as it does
// alone. When one of them fails, those already run are taken back, so the
// tree is as it was before the call.
class CmdCompound : public CommandBase
{
public:
    using CommandPtr = std::shared_ptr<CommandInterface>;

    explicit CmdCompound(QString description)
        : m_description(std::move(description))
    { }

    void Add(CommandPtr command);
    // A command made only when the compound first runs, right before it
    // runs: it sees the tree as the commands before it left it. A redo runs
    // the command made then again.
    void AddLater(std::function<CommandPtr()> make);
    bool IsEmpty() const { return m_steps.empty(); }
    // For many small changes: the commands report nothing to the views, which
    // are drawn again once the compound has run or been undone as a whole.
    void SetRedrawViewsOnce(bool on) { m_redrawOnce = on; }

    void SetEventListener(Document* oDocument) override;
    // False when it holds no command.
    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return m_description; }

private:
    struct Step
    {
        CommandPtr command;
        std::function<CommandPtr()> make;
    };
    // Takes back the commands before `count`, the last one first.
    void UndoFirst(size_t count);
    // Runs again the commands from `from` on.
    void RedoFrom(size_t from);
    // The document the commands report to: none while the views are drawn once.
    Document* ListenerOfCommands() const { return m_redrawOnce ? nullptr : EventListener(); }
    void RedrawViews() const;

    QString m_description;
    std::vector<Step> m_steps;
    bool m_redrawOnce = false;
};
