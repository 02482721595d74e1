#pragma once

#include "platform/fs/FsoError.h"

#include <QFile>
#include <QString>

#include <memory>

// A text stream with the semantics of the Scripting Runtime's TextStream.
//
// Formats: "Unicode" is UTF-16LE, written with the byte-order mark FF FE;
// "ASCII" is the system code page (SystemCodePage); the default format reads a
// file that starts with FF FE as Unicode (mark skipped) and anything else in the
// system code page (a UTF-8 mark is skipped when that code page is UTF-8), and
// writes in the system code page. ReadLine ends a line at CR LF, LF or a lone CR.
//
// A file opened for reading is decoded once, at open time.
class TextFile
{
public:
    enum IOMode { ForReading = 1, ForWriting = 2, ForAppending = 8 };
    enum Tristate { TristateUseDefault = -2, TristateTrue = -1, TristateFalse = 0 };

    // Opens path. A missing file is created only when create is set (an empty
    // file when reading). Returns nullptr and fills *error on failure.
    static std::unique_ptr<TextFile> Open(const QString& path, IOMode mode, bool create, Tristate format,
                                          FsoError* error = nullptr);

    ~TextFile();

    // Reading.
    bool AtEndOfStream() const;
    QString ReadLine();
    QString ReadAll();
    QString Read(int characters);
    // 1-based number of the line the next read starts in.
    int Line() const { return m_line; }

    // Writing. False (with LastError set) when the stream is not writable or
    // the write fails.
    bool Write(const QString& text);
    bool WriteLine(const QString& text = QString());

    void Close();
    FsoError LastError() const { return m_error; }

private:
    TextFile() = default;
    bool fail(int number, const QString& description);

    QFile m_file;
    IOMode m_mode = ForReading;
    bool m_unicode = false;
    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    FsoError m_error;
};
