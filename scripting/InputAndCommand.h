#pragma once

#include "scripting/ShortcutKeyInputs.h"

#include <QString>

// One entry of the shortcut-key table: a key sequence typed in a kind of
// window, bound to a job of a script package, or (NonTerminal) the beginning
// of a longer binding's sequence.
class InputAndCommand
{
public:
    QString Window;
    QString ShortcutKeyDescription;
    QString KeyCombinationIndexString;

    QString Id() const { return m_id; }
    const ShortcutKeyInputs& Inputs() const { return m_inputs; }
    void SetInputs(const ShortcutKeyInputs& inputs) { m_inputs = inputs; }
    QString PackageId() const { return m_packageId; }
    void SetPackageId(const QString& id) { m_packageId = id; }
    QString JobId() const { return m_jobId; }
    void SetJobId(const QString& id) { m_jobId = id; }
    bool NonTerminal() const { return m_nonTerminal; }
    void SetNonTerminal(bool value) { m_nonTerminal = value; }

    // Derives the index string, the table key and the description from
    // Window and Inputs; call it after changing either.
    void Refresh();

private:
    QString m_id;
    bool m_nonTerminal = false;
    QString m_packageId;
    QString m_jobId;
    ShortcutKeyInputs m_inputs;
};
