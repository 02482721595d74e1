#pragma once

#include "MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The main window with a folder of files to open and save.
class FileFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        folder = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("files"));
        QDir().mkpath(folder);
    }

    // Writes a file (a name relative to the folder, or an absolute path),
    // making its folders; returns its path.
    QString Write(const QString& name, const QByteArray& bytes = "<r/>")
    {
        const QString path = QDir(folder).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString folder;
};
