#include "prolog/DoctypeRepair.h"

#include "prolog/InputSourceFile.h"
#include "prolog/XmlHandlerPelorin.h"
#include "prolog/XmlMonoParser.h"

#include "platform/xml/ResourceFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <climits>
#include <memory>

namespace qrx::prolog {

namespace {

// The leaves of the document type's external identifier, or null.
LasNodePtr ExternalIdOf(const XmlMonoParser& parser)
{
    LasNodePtr externalId = parser.ResultTree();
    for (const char* name : {"Document", "Prolog", "DocTypeDecl", "ExternalID"}) {
        if (!externalId)
            return {};
        externalId = externalId->FindChildElement(QString::fromLatin1(name));
    }
    return externalId;
}

// Whether more of the file could still be prolog: the text ends inside the declaration,
// comments, processing instructions or the document type declaration.
bool PrologMayGoOn(const QString& text)
{
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++i;
        } else if (QStringView(text).sliced(i).startsWith(QLatin1String("<!--"))) {
            const qsizetype e = text.indexOf(QLatin1String("-->"), i + 4);
            if (e < 0)
                return true;
            i = e + 3;
        } else if (QStringView(text).sliced(i).startsWith(QLatin1String("<?"))) {
            const qsizetype e = text.indexOf(QLatin1String("?>"), i + 2);
            if (e < 0)
                return true;
            i = e + 2;
        } else {
            // A document type declaration cut short, or the start of one.
            return QStringView(text).sliced(i).startsWith(QLatin1String("<!DOCTYPE"))
                   || QLatin1String("<!DOCTYPE").startsWith(QStringView(text).sliced(i));
        }
    }
    return true;
}

// Checks that the rest of the file reads as text in its encoding, piece by piece, as the
// prolog parser would have read the whole of it.
class RestCheck
{
public:
    explicit RestCheck(const QByteArray& codec)
        : m_utf8(codec.isEmpty() || codec == "UTF-8")
    {
        if (!m_utf8) {
            m_decoder = QStringDecoder(codec.constData(), QStringConverter::Flag::ConvertInitialBom);
            m_encoder = QStringEncoder(codec.constData());
        }
    }

    bool take(const QByteArray& piece)
    {
        m_pending += piece;
        if (m_utf8) {
            // A zero byte ends the text the parser reads: the file would not be itself.
            if (piece.contains('\0'))
                return false;
            char16_t chunk[4096];
            qint32 at = 0;
            for (;;) {
                qint32 used = 0;
                const int r = InputSourceFile::DecodeUtf8Chunk(reinterpret_cast<const uchar*>(m_pending.constData()),
                                                               qint32(m_pending.size()), at, chunk, 4096, used);
                if (r == InputSourceFile::ChunkFull)
                    continue;
                if (r == InputSourceFile::InvalidLeadByte)
                    return false;
                break; // decoded, or a sequence the next piece completes
            }
            m_pending.remove(0, at);
            return true;
        }
        if (!m_decoder.isValid() || !m_encoder.isValid())
            return false;
        // Only text that encodes back to the very same bytes counts.
        const QString text = m_decoder.decode(piece);
        const QByteArray again = m_encoder.encode(text);
        if (m_decoder.hasError() || m_encoder.hasError() || !m_pending.startsWith(again))
            return false;
        m_pending.remove(0, again.size());
        return true;
    }

    bool finish() const { return m_pending.isEmpty(); }

private:
    bool m_utf8;
    QStringDecoder m_decoder;
    QStringEncoder m_encoder;
    QByteArray m_pending;
};

} // namespace

bool DoctypeRepair::PatchSystemId(const XmlMonoParser& parser, InputSource& input, const Resolver& resolve)
{
    const LasNodePtr externalId = ExternalIdOf(parser);
    if (!externalId)
        return false;
    const LasNodePtr publicLeaf = externalId->FindChildElement(QStringLiteral("PublicId"));
    if (!publicLeaf || !resolve)
        return false;
    const QString publicId = publicLeaf->FirstChild() ? publicLeaf->FirstChild()->NodeValue() : QString();
    const QString location = resolve(publicId);
    if (location.isEmpty())
        return false;
    const LasNodePtr systemLeaf = externalId->FindChildElement(QStringLiteral("SystemId"));
    if (!systemLeaf)
        return false;
    const QString text = input.InputSourceString();
    const qsizetype i = systemLeaf->InputSourceIndex;
    const QString old = systemLeaf->FirstChild() ? systemLeaf->FirstChild()->NodeValue() : QString();
    if (i < 1 || i - 1 + old.size() > text.size() || QStringView(text).sliced(i - 1, old.size()) != old)
        return false;
    input.LetInputSourceString(text.left(i - 1) + location + text.mid(i - 1 + old.size()));
    return true;
}

bool DoctypeRepair::WriteRepairedCopy(const QString& path, const QString& copyPath, const Resolver& resolve,
                                      const Progress& progress)
{
    if (!resolve)
        return false;
    // Only the prolog is read as text; the rest of the file is copied as it is, a piece at a
    // time, so that the copy never holds the file in memory and a cancel stops it midway.
    const qrx::xml::ResourceFile::Opened opened = qrx::xml::ResourceFile::open(path, INT_MAX);
    if (opened.fd < 0)
        return false;
    QFile original;
    if (!qrx::xml::ResourceFile::adopt(original, opened.fd, QIODevice::ReadOnly))
        return false;
    const qint64 size = opened.size;

    std::shared_ptr<InputSourceFile> input;
    qint64 head = 0; // bytes of the file the prolog's text stands for
    for (qint64 prefix = 64 * 1024;; prefix *= 8) {
        const qint64 want = std::min(prefix, size);
        if (!original.seek(0))
            return false;
        const QByteArray bytes = original.read(want);
        if (bytes.size() != want)
            return false;
        // A prefix may end inside a character: the few bytes of it wait for the rest.
        const bool whole = want == size;
        for (int cut = 0; cut <= (whole ? 0 : 3) && !input; ++cut) {
            auto candidate = std::make_shared<InputSourceFile>();
            // Line ends stay as they are, so that only the literal differs in the copy.
            candidate->SetLineEndNormalisation(false);
            const QByteArray part = bytes.left(bytes.size() - cut);
            QByteArray same;
            if (candidate->OpenBytes(path, part) && candidate->EncodeText(same) && same == part) {
                input = candidate;
                head = part.size();
            }
        }
        if (!input)
            return false;
        XmlMonoParser parser;
        parser.SetHandler(std::make_shared<XmlHandlerPelorin>());
        parser.Parse(input);
        // The external identifier stands in the tree once the whole declaration was read.
        if (ExternalIdOf(parser) || whole || !PrologMayGoOn(input->InputSourceString())) {
            if (!PatchSystemId(parser, *input, resolve))
                return false;
            break;
        }
        input.reset();
    }
    QByteArray patched;
    if (!input->EncodeText(patched))
        return false;
    const QByteArray codec = input->Codec();
    input.reset();

    QSaveFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(patched) != patched.size())
        return false;
    patched = QByteArray();
    if (!original.seek(head))
        return false;
    RestCheck check(codec);
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    qint64 done = head;
    if (progress)
        progress(done, size);
    while (done < size) {
        const QByteArray piece = original.read(std::min(kPiece, size - done));
        if (piece.isEmpty() || !check.take(piece) || copy.write(piece) != piece.size())
            return false; // the copy is dropped unwritten
        done += piece.size();
        if (progress)
            progress(done, size);
    }
    if (!original.atEnd() || !check.finish())
        return false;
    return copy.commit();
}

} // namespace qrx::prolog
