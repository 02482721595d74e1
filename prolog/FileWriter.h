#pragma once

#include "prolog/Writer.h"

#include <QFile>

#include <memory>

namespace qrx::prolog {

// A Writer onto a UTF-16 little-endian text file with a byte-order mark.
class FileWriter : public Writer
{
public:
    FileWriter() = default;
    ~FileWriter() override;

    // Creates (or replaces) the file; false on any failure.
    bool OpenIt(const QString& path);

    void WriteIt(const QString& sText) override;
    void WriteLine(const QString& sText) override;
    void CloseIt() override;

private:
    std::unique_ptr<QFile> m_stream;
    bool m_open = false;
};

} // namespace qrx::prolog
