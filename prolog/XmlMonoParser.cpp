/*
 * Runs a grammar over a stack of input sources. Parse pushes the first source, makes an empty
 * result tree and calls the start symbol, which comes back to the readers here for its tokens and
 * fills in the tree and the exception. One source is current and the others wait below it;
 * ReadChar drops to the next one when the current source ends, whereas keyword, terminator and
 * ReadName reading stay inside the current source. Marks are kept by the sources themselves, so
 * undoing one may mean searching the stack.
 */
#include "prolog/XmlMonoParser.h"

#include "prolog/XmlCharNameChar.h"
#include "prolog/XmlCharNameFirst.h"
#include "prolog/XmlSymDocument.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

XmlMonoParser::XmlMonoParser() = default;
XmlMonoParser::~XmlMonoParser() = default;

void XmlMonoParser::SetHandler(const std::shared_ptr<ParserHandler>& handler)
{
    // An object without the parse events fails the cast, and the handler set earlier stays.
    if (auto h = std::dynamic_pointer_cast<XmlParserHandler>(handler))
        m_handler = std::move(h);
}

void XmlMonoParser::SetStartSymbol(std::unique_ptr<XmlSymbol> symbol)
{
    m_startSymbol = std::move(symbol);
}

bool XmlMonoParser::Parse(const std::shared_ptr<InputSource>& source)
{
    // Dictionaries given through SetDictionaries before the parse are kept; empty ones are made
    // only when there are none.
    if (!m_dictionary1)
        m_dictionary1 = std::make_unique<QHash<QString, QString>>();
    if (!m_dictionary2)
        m_dictionary2 = std::make_unique<QHash<QString, QString>>();
    PushInputSource(source);
    m_resultTree = std::make_shared<LasNode>();
    XmlSymDocument documentGrammar;
    XmlSymbol& start = m_startSymbol ? *m_startSymbol : documentGrammar;
    if (m_handler)
        m_handler->startDocument();
    const int code = start.ReadIt(*this, m_resultTree);
    if (code == XmlSymbol::Read)
        return true;
    // The parser passes on whatever LetException stored last, which may be no object.
    if (m_handler)
        m_handler->FatalError(m_exception);
    return false;
}

void XmlMonoParser::PushInputSource(const std::shared_ptr<InputSource>& source)
{
    // Only a real source is pushed, so an empty answer from Pop can only mean an empty stack.
    if (m_current)
        m_sourceStack.Push(m_current);
    m_current = source;
}

bool XmlMonoParser::PopInputSource()
{
    auto below = m_sourceStack.Pop();
    // The last source stays current even when used up, so stepping back and asking for the
    // position still work.
    if (!below)
        return false;
    m_current = std::move(below);
    return true;
}

void XmlMonoParser::PushPERefContext(qint32 context)
{
    auto saved = std::make_shared<XmlPERefContext>();
    saved->Value = m_peRefContext;
    m_contextStack.Push(std::move(saved));
    m_peRefContext = context;
}

void XmlMonoParser::PopPERefContext()
{
    // A pop without a matching push leaves the context number as it is.
    if (auto saved = m_contextStack.Pop())
        m_peRefContext = saved->Value;
}

std::shared_ptr<prolog::Locator> XmlMonoParser::Locator() const
{
    if (m_current) {
        if (auto loc = m_current->Locator())
            return loc;
    }
    return std::make_shared<prolog::Locator>();
}

qint32 XmlMonoParser::CurrentIndex() const
{
    return m_current ? m_current->InputSourceIndex() : 0;
}

bool XmlMonoParser::ReadChar(QChar& c)
{
    // The loop passes over several exhausted sources in a row, so one call still finds the next
    // character further down.
    while (m_current) {
        if (m_current->ReadChar(c))
            return true;
        if (!PopInputSource())
            break;
    }
    return false;
}

bool XmlMonoParser::ReadCharInSource(QChar& c)
{
    return m_current && m_current->ReadChar(c);
}

void XmlMonoParser::BackOneChar()
{
    // Sources change before a character is read, not after, so a character just delivered by
    // ReadChar belongs to the current source.
    if (m_current)
        m_current->BackOneChar();
}

void XmlMonoParser::MarkForPreprocessor()
{
    if (m_current)
        m_current->MarkForPreprocessor();
}

void XmlMonoParser::ResetForPreprocessor()
{
    if (m_current)
        m_current->ResetForPreprocessor();
}

void XmlMonoParser::Mark()
{
    if (m_current)
        m_current->Mark();
}

void XmlMonoParser::Reset()
{
    if (m_current)
        m_current->Reset();
}

bool XmlMonoParser::ReadKeyword(const QString& keyword, XmlToken& token)
{
    if (!m_current)
        return false;
    // The index is taken before the match, which moves the source past the keyword.
    const qint32 position = m_current->InputSourceIndex();
    if (!m_current->IfString(keyword, true))
        return false;
    token.LetTokenString(keyword);
    token.LetInputSourcePosition(position);
    return true;
}

bool XmlMonoParser::ReadClassRun(const XmlParserChar& charClass, XmlToken& token)
{
    return ReadFirstRestRun(charClass, charClass, token);
}

bool XmlMonoParser::ReadFirstRestRun(const XmlParserChar& first, const XmlParserChar& rest, XmlToken& token)
{
    const qint32 position = CurrentIndex();
    QChar c;
    if (!ReadChar(c))
        return false;
    if (!first.Equals(c)) {
        BackOneChar();
        return false;
    }
    QString run(c);
    // The run may continue into the source below, because ReadChar changes sources. The first
    // character that does not fit is put back: with name classes, "ab=" gives "ab" and leaves "="
    // to be read next.
    while (ReadChar(c)) {
        if (!rest.Equals(c)) {
            BackOneChar();
            break;
        }
        run.append(c);
    }
    token.LetTokenString(run);
    token.LetInputSourcePosition(position);
    return true;
}

bool XmlMonoParser::ReadFirstRestRunPattern(const XmlParserChar& first, const XmlParserChar& rest,
                                            const QString& pattern, XmlToken& token)
{
    Q_UNUSED(pattern);
    return ReadFirstRestRun(first, rest, token);
}

bool XmlMonoParser::ReadUntil(const QString& terminator, XmlToken& token)
{
    if (!m_current)
        return false;
    const qint32 position = m_current->InputSourceIndex();
    QString text;
    if (!m_current->ReadUntil(terminator, text))
        return false;
    token.LetTokenString(text);
    token.LetInputSourcePosition(position);
    return true;
}

void XmlMonoParser::SkipConditionalSect()
{
    if (!m_current)
        return;
    // The count starts at 1 for the section the caller has already entered. In "a<![b]]>c]]>" it
    // goes 2, 1, 0 and stops after the last "]]>".
    qint32 depth = 1;
    while (depth > 0) {
        if (m_current->IfString(QStringLiteral("<!["), true))
            ++depth;
        else if (m_current->IfString(QStringLiteral("]]>"), true))
            --depth;
        else if (m_current->Skip(1) == 0)
            break;
    }
}

void XmlMonoParser::PushMark()
{
    if (m_current)
        m_current->PushMark();
}

void XmlMonoParser::PopMark()
{
    if (!m_current)
        return;
    if (!m_current->MarkStackIsEmpty()) {
        m_current->PopMark();
        return;
    }
    if (m_sourceStack.IsEmpty())
        return;
    std::shared_ptr<InputSource> holder;
    // Depth 0 is the source directly below the current one, so the nearest source that holds a
    // mark is chosen.
    for (qint32 depth = 0; depth < m_sourceStack.Count(); ++depth) {
        holder = m_sourceStack.Item(depth);
        if (!holder->MarkStackIsEmpty())
            break;
    }
    holder->DiscardMark();
    // That mark lies in a source below, so the current source is rewound to its start and the mark
    // is dropped without moving its holder.
    m_current->GoToFirst();
}

void XmlMonoParser::DiscardMark()
{
    if (!m_current)
        return;
    if (!m_current->MarkStackIsEmpty()) {
        m_current->DiscardMark();
        return;
    }
    // The same search from the nearest source down; if no source holds a mark, nothing changes.
    for (qint32 depth = 0; depth < m_sourceStack.Count(); ++depth) {
        auto s = m_sourceStack.Item(depth);
        if (!s->MarkStackIsEmpty()) {
            s->DiscardMark();
            return;
        }
    }
}

bool XmlMonoParser::ReadName(QString& name)
{
    name.clear();
    QChar c;
    if (!ReadCharInSource(c) || !XmlCharNameFirst().Equals(c))
        return false;
    name.append(c);
    const XmlCharNameChar rest;
    // Reading within one source keeps a name from running on into the source below. The character
    // that ends the name is consumed, unlike in ReadFirstRestRun.
    while (ReadCharInSource(c) && rest.Equals(c))
        name.append(c);
    return true;
}

void XmlMonoParser::SetDictionaries(QHash<QString, QString> first, QHash<QString, QString> second)
{
    m_dictionary1 = std::make_unique<QHash<QString, QString>>(std::move(first));
    m_dictionary2 = std::make_unique<QHash<QString, QString>>(std::move(second));
}

} // namespace qrx::prolog
