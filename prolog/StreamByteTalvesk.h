#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qrx::prolog {

// Reads or writes one file a byte at a time. No error escapes: a failed operation
// answers false and leaves the platform's number and text of the failure behind.
class StreamByteTalvesk
{
public:
    bool OpenIt(const QString& path, bool overwrite);
    bool ReadByte(uchar& byte);
    // Reads `size` bytes with the rules of ReadByte; fewer at the end of the file.
    bool ReadRecord(QByteArray& record, qint32 size);
    bool WriteByte(uchar byte);
    bool Eof() const;
    void CloseIt();
    bool SetMode(bool readMode);
    bool DeleteFile(const QString& path);

    bool IsOk() const { return m_ok; }
    void LetIsOk(bool v) { m_ok = v; }
    QString ErrDescription() const { return m_errDescription; }
    void LetErrDescription(const QString& v) { m_errDescription = v; }
    qint32 ErrNumber() const { return m_errNumber; }
    void ClearError();

    bool IsOpen() const { return m_open; }
    bool ReadMode() const { return m_readMode; }

private:
    void RecordError(int errnoValue, const QFile& file);

    bool m_readMode = true;
    bool m_open = false;
    QFile m_file;
    bool m_ok = true;
    qint32 m_errNumber = 0;
    QString m_errDescription;
};

} // namespace qrx::prolog
