#pragma once

#include "platform/collections/OrderedDict.h"
#include "scripting/ScriptJob.h"

#include <QString>

#include <memory>

// One entry of the script list: a plain script file (its text goes to a
// module) or a script package (an XML file with its own module, code and
// jobs). Jobs are keyed by id without regard to letter case.
class ScriptPackage
{
public:
    enum class Type : qint32 { Plain = 0, Package = 1 };

    // The folder that "" names: "Script" inside the program folder.
    explicit ScriptPackage(const QString& programFolder = QString());

    QString PublicId() const { return m_publicId; }
    void SetPublicId(const QString& id) { m_publicId = id; }
    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    QString ModuleName() const { return m_moduleName; }
    void SetModuleName(const QString& name) { m_moduleName = name; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }
    Type EntryType() const { return m_entryType; }
    void SetEntryType(Type type) { m_entryType = type; }

    // The folder and the file name joined; "" folder: the program's Script folder.
    QString FilePath() const;
    // "package" or "plain", as script.xml spells the type.
    QString TypeName() const;

    // Adds the job under its id; an empty id or one already taken gets the
    // next generated id.
    void AddJob(ScriptJob job);
    // "j" and the raised job counter, skipping ids already taken.
    QString NewJobId();
    // Null when the package has no job of that id.
    const ScriptJob* Job(const QString& id) const;
    const OrderedDict<std::shared_ptr<ScriptJob>>& Jobs() const { return m_jobs; }

private:
    QString m_programFolder;
    QString m_publicId, m_name, m_moduleName, m_fileName, m_folder;
    Type m_entryType = Type::Plain;
    OrderedDict<std::shared_ptr<ScriptJob>> m_jobs{false};
    qint32 m_jobCounter = 0;
};
