#pragma once

#include "prolog/InputSource.h"
#include "prolog/LasNode.h"
#include "prolog/ParseException.h"
#include "prolog/ParserHandler.h"
#include "prolog/Stack.h"
#include "prolog/XmlPERefContext.h"
#include "prolog/XmlParserHandler.h"

#include <QHash>
#include <QString>

#include <memory>

namespace qrx::prolog {

class XmlParserChar;
class XmlSymbol;
class XmlToken;

// The prolog parser: owns its input sources, offers the grammar its token readers,
// runs the start symbol and keeps the result tree and the last failure.
class XmlMonoParser
{
public:
    XmlMonoParser();
    ~XmlMonoParser();

    std::shared_ptr<ParseException> GetError() const { return m_exception; }
    // Kept only when the object also receives the parse events.
    void SetHandler(const std::shared_ptr<ParserHandler>& handler);
    bool Parse(const std::shared_ptr<InputSource>& source);
    std::shared_ptr<XmlParserHandler> Handler() const { return m_handler; }
    std::shared_ptr<ParseException> Exception() const { return m_exception; }
    void LetException(std::shared_ptr<ParseException> e) { m_exception = std::move(e); }
    LasNodePtr ResultTree() const { return m_resultTree; }

    // No start symbol means the document grammar.
    void SetStartSymbol(std::unique_ptr<XmlSymbol> symbol);
    bool PreserveWhiteSpace = false;
    bool FilterMeaningfulNodes = true;

    void PushInputSource(const std::shared_ptr<InputSource>& source);
    bool PopInputSource();
    void PushPERefContext(qint32 context);
    void PopPERefContext();
    qint32 PERefContext() const { return m_peRefContext; }
    std::shared_ptr<prolog::Locator> Locator() const;
    // The 1-based index of the next character of the current source; 0 without one.
    qint32 CurrentIndex() const;

    bool ReadChar(QChar& c);
    bool ReadCharInSource(QChar& c);
    void BackOneChar();
    void MarkForPreprocessor();
    void ResetForPreprocessor();
    void Mark();
    void Reset();

    bool ReadKeyword(const QString& keyword, XmlToken& token);
    bool ReadClassRun(const XmlParserChar& charClass, XmlToken& token);
    bool ReadFirstRestRun(const XmlParserChar& first, const XmlParserChar& rest, XmlToken& token);
    bool ReadFirstRestRunPattern(const XmlParserChar& first, const XmlParserChar& rest, const QString& pattern,
                                 XmlToken& token);
    bool ReadUntil(const QString& terminator, XmlToken& token);

    void SkipConditionalSect();
    void PushMark();
    void PopMark();
    void DiscardMark();
    bool ReadName(QString& name);
    void SetDictionaries(QHash<QString, QString> first, QHash<QString, QString> second);

private:
    std::unique_ptr<XmlSymbol> m_startSymbol;
    qint32 m_peRefContext = 0;
    Stack<XmlPERefContext> m_contextStack;
    Stack<InputSource> m_sourceStack;
    std::shared_ptr<InputSource> m_current;
    std::unique_ptr<QHash<QString, QString>> m_dictionary1;
    std::unique_ptr<QHash<QString, QString>> m_dictionary2;
    std::shared_ptr<XmlParserHandler> m_handler;
    std::shared_ptr<ParseException> m_exception;
    LasNodePtr m_resultTree;
};

} // namespace qrx::prolog
