#pragma once

#include "prolog/InputSource.h"
#include "prolog/InputSourcePosition.h"
#include "prolog/Stack.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace qrx::prolog {

// Reads one file into a decoded UTF-16 text and reads that text character by
// character. The encoding is recognised from the first bytes and the XML
// declaration, and SaveToFile writes the (possibly patched) text back in the same
// encoding, with the same byte-order mark.
class InputSourceFile : public InputSource
{
public:
    InputSourceFile();

    bool OpenIt(const QString& publicId, const QString& systemId, bool skipDeclaration);
    // The same from bytes already read (the start of a file, say): the text is theirs.
    bool OpenBytes(const QString& systemId, const QByteArray& bytes);

    void ClearMarkStack() override;
    void CloseIt() override;
    void Mark() override;
    bool MarkSupported() const override { return true; }
    QString ReadIt() override;
    QString ReadItLength(qint32 count) override;
    bool Ready() const override { return m_ready; }
    void Reset() override;
    qint32 Skip(qint32 count) override;
    void PushMark() override;
    void PopMark() override;
    bool PushMarkSupported() const override { return true; }
    void DiscardMark() override;
    bool ReadUntil(const QString& strUntil, QString& text) override;
    qint32 LineNumber() const override { return m_current.LineNumber; }
    qint32 ColumnNumber() const override { return m_current.ColumnNumber; }
    qint32 InputSourceIndex() const override { return m_current.InputSourceIndex; }
    QString InputSourceString() const override { return m_text; }
    void LetInputSourceString(const QString& text) override { m_text = text; }
    QString SrcText() const override;
    std::shared_ptr<prolog::Locator> Locator() const override;
    QString PublicId() const override { return m_publicId; }
    QString SystemId() const override { return m_systemId; }
    bool MarkStackIsEmpty() const override { return m_markStack.IsEmpty(); }
    void GoToFirst() override;
    void ShowContent() override { }
    void MarkForPreprocessor() override;
    void ResetForPreprocessor() override;
    void BackOneChar() override;
    bool IfString(const QString& strPossibleString, bool blnSkipIfMatch) override;
    bool SaveToFile(const QString& sFilePath) override;
    bool ReadChar(QChar& c) override;

    // The name SniffEncoding found; "" before the first recognition.
    QString EncodingName() const { return m_encodingName; }
    // On at construction. The DOCTYPE repair reads with it off, so that the text it
    // writes back keeps every line end of the original.
    bool LineEndNormalisation() const { return m_normaliseLineEnds; }
    void SetLineEndNormalisation(bool on) { m_normaliseLineEnds = on; }
    // The bytes SaveToFile would write for the current text; false when the text
    // cannot be represented in the encoding it was read in.
    bool EncodeText(QByteArray& bytes) const;
    // The converter the text was decoded with: "UTF-8" or a QStringConverter / ICU name.
    QByteArray Codec() const { return m_codec; }

    // Encoding recognition and UTF-8 reading and writing.
    static bool SniffEncoding(const QString& path, QString& encodingName);
    static bool SniffEncodingOf(const QByteArray& bytes, QString& encodingName);
    bool ReadUtf8File(const QString& path);
    bool ReadTextFile(const QString& path);
    bool WriteUtf8File(const QString& path);

    enum DecodeResult { Decoded = 0, InvalidLeadByte = 1, TruncatedSequence = 2, ChunkFull = 3 };
    static int DecodeUtf8(const uchar* bytes, qint32 count, QString& text);
    static int DecodeUtf8Chunk(const uchar* bytes, qint32 count, qint32& byteIndex, char16_t* chunk, qint32 chunkSize,
                               qint32& used);
    // 1 to 6, or 0 for a byte that cannot start a sequence.
    static int Utf8SequenceLength(uchar lead);
    static QByteArray EncodeUtf8(const QString& text);

private:
    static bool SniffWith(const std::function<bool(uchar&)>& next, QString& encodingName);
    bool DecodeUtf8Bytes(const QByteArray& raw);
    bool DecodeTextBytes(const QByteArray& raw);
    void Advance(InputSourcePosition& pos, QChar c) const;
    QString NormaliseLineEnds(const QString& text) const;

    QString m_text;
    bool m_ready = false;
    bool m_closed = false;
    QString m_publicId;
    QString m_systemId;
    InputSourcePosition m_current;
    InputSourcePosition m_back;
    InputSourcePosition m_mark;
    InputSourcePosition m_preprocessorMark;
    InputSourcePosition m_first;
    Stack<InputSourcePosition> m_markStack;
    bool m_skipDeclaration = false;
    bool m_normaliseLineEnds = true;
    QString m_encodingName;
    // How the text was decoded, so that it is written back the same way.
    QByteArray m_codec; // "UTF-8" or a QStringConverter / ICU name
    QByteArray m_bom;   // the byte-order mark the file began with, if any
};

} // namespace qrx::prolog
