#pragma once

#include "platform/collections/OrderedDict.h"
#include "platform/xml/DomDocument.h"
#include "scripting/ScriptVarDataNs.h"

#include <QString>

#include <memory>

// The script variables: named texts in namespaces, kept in scriptData.xml.
// Namespaces and variables are keyed without regard to letter case and keep
// insertion order.
//
// A value is written as CDATA, cut where it holds "]]>" (which ends a
// section) and around each carriage return (which a parser would turn into a
// line feed inside CDATA; outside it the return is written as a character
// reference); reading joins every text and CDATA child of a variable again.
class ScriptVarDataSet
{
public:
    QString FilePath() const { return m_filePath; }
    void SetFilePath(const QString& path) { m_filePath = path; }

    // Loads the file without fetching anything external and reads it; a
    // file that does not load leaves the store as it is.
    void Load();
    void Read(const qrx::xml::DomDocument& document);

    // False, with the reason in error, when a name or the value holds a
    // character XML cannot hold; nothing is stored then.
    bool SetValue(const QString& nameSpace, const QString& name, const QString& value, QString* error = nullptr);
    // "" when the namespace or the variable is missing.
    QString GetValue(const QString& nameSpace, const QString& name) const;
    bool FindNamespace(const QString& nameSpace, std::shared_ptr<ScriptVarDataNs>& found) const;
    const OrderedDict<std::shared_ptr<ScriptVarDataNs>>& Namespaces() const { return m_namespaces; }

    // Writes the whole store to FilePath in UTF-16; false when it could not be
    // written (or there is no path), with the reason in LastSaveError.
    bool Save();
    QString LastSaveError() const { return m_lastSaveError; }

    // The document Save writes.
    qrx::xml::DomDocument ToDocument() const;

private:
    void Store(const QString& nameSpace, const QString& name, const QString& value);

    QString m_filePath;
    QString m_lastSaveError;
    OrderedDict<std::shared_ptr<ScriptVarDataNs>> m_namespaces{false};
};
