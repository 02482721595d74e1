#pragma once

#include "document/CommandBase.h"

#include <memory>
#include <vector>

// Runs a list of commands as one undo step: Execute runs them in order, Undo
// undoes them in reverse order, each reporting to the document as it does
// alone. When one of them fails, those already run are taken back, so the
// tree is as it was before the call.
class CmdCompound : public CommandBase
{
public:
    explicit CmdCompound(QString description) : m_description(std::move(description)) {}

    void Add(std::shared_ptr<CommandInterface> command) { m_commands.push_back(std::move(command)); }
    bool IsEmpty() const { return m_commands.empty(); }

    void SetEventListener(Document* oDocument) override;
    // False when it holds no command.
    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return m_description; }

private:
    QString m_description;
    std::vector<std::shared_ptr<CommandInterface>> m_commands;
};
