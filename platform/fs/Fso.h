#pragma once

#include "platform/fs/FsoError.h"
#include "platform/fs/TextFile.h"

#include <QDateTime>
#include <QFileInfoList>
#include <QString>

#include <memory>

// File-system functions with FileSystemObject semantics where plain Qt differs
// in corner cases (".." kept, "." for a bare name, "" for a trailing slash,
// copies that never overwrite, ...). Paths use "/".
//
// Operations that can fail return false (or nullptr) and fill *error when given.
class Fso
{
public:
    static QString GetAbsolutePathName(const QString& path);
    static QString GetParentFolderName(const QString& path);
    static QString GetFileName(const QString& path);
    static QString GetBaseName(const QString& path);
    static QString GetExtensionName(const QString& path);
    static QString BuildPath(const QString& path, const QString& name);

    static bool FileExists(const QString& path);
    static bool FolderExists(const QString& path);
    static qint64 GetFileSize(const QString& path); // -1 when there is no such file

    // Copies one file. destination may be an existing folder (the file keeps
    // its name). An existing destination file is replaced only when overwrite
    // is set. The copy has the source's owner, mode and attributes (ACLs
    // among them), or less where they cannot all be given: never more.
    static bool CopyFile(const QString& source, const QString& destination, bool overwrite = true,
                         FsoError* error = nullptr);
    // Moves (renames) a file; fails when the destination exists.
    static bool MoveFile(const QString& source, const QString& destination, FsoError* error = nullptr);
    // Deletes a file; read-only files are deleted too (force is kept for the
    // callers' sake; Linux permissions on the folder decide).
    static bool DeleteFile(const QString& path, bool force = false, FsoError* error = nullptr);
    // Creates one folder level; fails when it exists or its parent does not.
    static bool CreateFolder(const QString& path, FsoError* error = nullptr);
    // Deletes a folder and everything in it.
    static bool DeleteFolder(const QString& path, FsoError* error = nullptr);

    // "rad" + five hexadecimal digits + ".tmp": a name only, nothing is created.
    static QString GetTempName();
    // 0: the "Windows folder" ("/"); 1: the "system folder" ("/usr/bin");
    // 2: the temporary folder (SetTempFolder, else QDir::tempPath()).
    static QString GetSpecialFolder(int which);
    static void SetTempFolder(const QString& folder);

    // The files (hidden ones too) and the subfolders of a folder, ordered by
    // name without regard to case.
    static QFileInfoList Files(const QString& folder);
    static QFileInfoList SubFolders(const QString& folder);

    static std::unique_ptr<TextFile> OpenTextFile(const QString& path, TextFile::IOMode mode = TextFile::ForReading,
                                                  bool create = false,
                                                  TextFile::Tristate format = TextFile::TristateFalse,
                                                  FsoError* error = nullptr);
    static std::unique_ptr<TextFile> CreateTextFile(const QString& path, bool overwrite = true, bool unicode = false,
                                                    FsoError* error = nullptr);
};
