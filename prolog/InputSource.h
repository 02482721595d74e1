#pragma once

#include "prolog/Locator.h"

#include <QString>

#include <memory>

namespace qrx::prolog {

// A character cursor over one decoded UTF-16 text. The interface's own members do
// nothing and answer 0, false, "" or no object.
class InputSource
{
public:
    virtual ~InputSource() = default;

    virtual void ClearMarkStack() { }
    virtual void CloseIt() { }
    virtual void Mark() { }
    virtual bool MarkSupported() const { return false; }
    virtual QString ReadIt() { return {}; }
    virtual QString ReadItLength(qint32 count)
    {
        Q_UNUSED(count);
        return {};
    }
    virtual bool Ready() const { return false; }
    virtual void Reset() { }
    virtual qint32 Skip(qint32 count)
    {
        Q_UNUSED(count);
        return 0;
    }
    virtual void PushMark() { }
    virtual void PopMark() { }
    virtual bool PushMarkSupported() const { return false; }
    virtual void DiscardMark() { }
    virtual bool ReadUntil(const QString& strUntil, QString& text)
    {
        Q_UNUSED(strUntil);
        Q_UNUSED(text);
        return false;
    }
    virtual qint32 LineNumber() const { return 0; }
    virtual qint32 ColumnNumber() const { return 0; }
    virtual qint32 InputSourceIndex() const { return 0; }
    virtual QString InputSourceString() const { return {}; }
    virtual void LetInputSourceString(const QString& text) { Q_UNUSED(text); }
    virtual QString SrcText() const { return {}; }
    virtual std::shared_ptr<prolog::Locator> Locator() const { return {}; }
    virtual QString PublicId() const { return {}; }
    virtual QString SystemId() const { return {}; }
    virtual bool MarkStackIsEmpty() const { return false; }
    virtual void GoToFirst() { }
    virtual void ShowContent() { }
    virtual void MarkForPreprocessor() { }
    virtual void ResetForPreprocessor() { }
    virtual void BackOneChar() { }
    virtual bool IfString(const QString& strPossibleString, bool blnSkipIfMatch)
    {
        Q_UNUSED(strPossibleString);
        Q_UNUSED(blnSkipIfMatch);
        return false;
    }
    virtual bool SaveToFile(const QString& sFilePath)
    {
        Q_UNUSED(sFilePath);
        return false;
    }

    // ReadIt without building a one-character string: the parser's run readers go
    // through here, so long runs of white space or names stay linear and cheap.
    virtual bool ReadChar(QChar& c)
    {
        const QString s = ReadIt();
        if (s.isEmpty())
            return false;
        c = s.at(0);
        return true;
    }
};

} // namespace qrx::prolog
