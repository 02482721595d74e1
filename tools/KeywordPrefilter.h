#pragma once

#include <QByteArray>
#include <QList>

#include <array>

class QIODevice;

// Decides from a file's bytes, read once in blocks, whether a keyword query
// can find anything in it, so that a file which cannot is never parsed. Each
// keyword is looked for in one pass over every block, either case at once.
// Whatever the bytes do not show plainly (wide or non-ASCII-compatible
// encodings, a document type, character references) always asks for a parse.
class KeywordPrefilter
{
public:
    struct Keyword
    {
        QByteArray text;         // UTF-8; lower case when `ignoreCase`
        bool ignoreCase = false; // ASCII letters only
        bool ascii = true;
    };
    enum class Verdict { Skip, Parse, Unreadable };

    void SetKeywords(const QList<Keyword>& keywords);
    bool IsEmpty() const { return m_needles.isEmpty(); }
    // Reads `device` from where it stands until the answer is known.
    Verdict Check(QIODevice& device);
    // The same over bytes in memory, fed in blocks of the block size.
    bool MayHoldHit(const QByteArray& bytes);
    // Bytes read at a time (the first read takes at least the head size).
    void SetBlockSize(qsizetype bytes) { m_blockSize = qMax<qsizetype>(1, bytes); }
    static constexpr qsizetype kHeadSize = 1024;

private:
    struct Needle
    {
        QByteArray text;
        bool ascii = true;
        std::array<unsigned char, 256> fold{};
        std::array<qsizetype, 256> shift{};
    };
    struct Scan
    {
        QList<bool> found;
        bool utf8 = true;
    };
    // True when the file's start alone asks for a parse; `whole` says the
    // head is the whole file.
    static bool HeadAsksParse(const char* data, qsizetype size, bool whole, bool& utf8);
    // True when the block decides for a parse.
    bool ScanBlock(const char* data, qsizetype size, Scan& scan) const;
    static bool Contains(const char* data, qsizetype size, const Needle& needle);

    QList<Needle> m_needles;
    qsizetype m_carry = 1;
    qsizetype m_blockSize = 256 * 1024;
    QByteArray m_buffer;
};
