/*
 * Lets tests drive code written against BrowserWindowServices and then check what it asked for.
 * Commands append one line to a shared list, in call order, as the method name followed by its
 * arguments. Answers come from public fields that a test sets before the call, so no page is
 * loaded and no dialog opens. The address, name and charset are the state that setters change and
 * getters read back.
 */
#pragma once

#include "browser/BrowserWindowServices.h"

#include <QStringList>
#include <QWidget>

// A web-browser child window without a browser: it records what it is asked.
class FakeBrowserWindow : public QWidget, public BrowserWindowServices
{
public:
    // No parent reaches QWidget, so the window starts as a top-level widget owned by whoever
    // creates it.
    explicit FakeBrowserWindow(const QString& name = QString())
        : m_name(name)
    { }

    bool Alive = true;
    QString Charset;
    // Plain getters and LetBrowserId leave no entry here, so a test can compare the whole list
    // without counting reads.
    QStringList Calls;
    // What the page automation answers.
    bool HtmlResult = true;
    // Set by the test alone: HtmlSet records its text but does not store it here.
    QString HtmlText;
    // What the print, preview and save dialogs answer (false: cancelled).
    bool DialogResult = true;

    bool IsAlive() const override { return Alive; }
    QString BrowserId() const override { return m_name; }
    void LetBrowserId(const QString& name) override { m_name = name; }
    QString CurrentUrl() const override { return m_url; }
    // Built from the current name, so LetBrowserId changes the title too: the name "a" gives "Page
    // of a".
    QString PageTitle() const override { return QStringLiteral("Page of ") + m_name; }
    void NavigateTo(const QString& url) override
    {
        Calls << QStringLiteral("NavigateTo ") + url;
        // The new address is readable as soon as the call returns, and StopNavigation does not
        // take it back.
        m_url = url;
    }
    void StopNavigation() override { Calls << QStringLiteral("StopNavigation"); }
    void ScriptModuleName(const QString& name) override { Calls << QStringLiteral("ScriptModuleName ") + name; }
    void ScriptFunctionName(const QString& name) override { Calls << QStringLiteral("ScriptFunctionName ") + name; }
    void ScriptType(BrowserScriptType type) override { Calls << QStringLiteral("ScriptType %1").arg(int(type)); }
    void NavigateId(const QString& id) override { Calls << QStringLiteral("NavigateId ") + id; }
    void RunScriptOnComplete(bool on) override
    {
        Calls << QStringLiteral("RunScriptOnComplete %1").arg(on ? QStringLiteral("True") : QStringLiteral("False"));
    }
    bool PrintPage() override
    {
        Calls << QStringLiteral("PrintPage");
        return DialogResult;
    }
    bool PrintPreviewPage() override
    {
        Calls << QStringLiteral("PrintPreviewPage");
        return DialogResult;
    }
    bool SavePageAs() override
    {
        Calls << QStringLiteral("SavePageAs");
        return DialogResult;
    }
    void SetTextSize(int size) override { Calls << QStringLiteral("SetTextSize %1").arg(size); }
    void ConvertToXhtml() override { Calls << QStringLiteral("ConvertToXhtml"); }
    bool FocusContent() override
    {
        Calls << QStringLiteral("FocusContent");
        // Succeeds whatever DialogResult and HtmlResult say.
        return true;
    }
    void ArrangeControls() override { Calls << QStringLiteral("ArrangeControls"); }
    QString PageCharset() const override { return Charset; }
    void SetPageCharset(const QString& name) override
    {
        Calls << QStringLiteral("SetPageCharset ") + name;
        Charset = name;
    }
    bool HtmlSet(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                 const QString& text) override
    {
        // Enums are logged as their integer values: mode value 1, element "q", index 2 and text
        // "abc" give "HtmlSet 1 q 2 abc".
        Calls << QStringLiteral("HtmlSet %1 %2 %3 %4").arg(int(elementMode)).arg(element).arg(index).arg(text);
        return HtmlResult;
    }
    bool HtmlMethod(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                    qrx::html::HtmlFormMethod method) override
    {
        Calls
            << QStringLiteral("HtmlMethod %1 %2 %3 %4").arg(int(elementMode)).arg(element).arg(index).arg(int(method));
        return HtmlResult;
    }
    bool HtmlGet(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                 qrx::html::HtmlTextMode textMode, const QString& attribute, QString& text) override
    {
        // An empty attribute still leaves the space before it, so the entry then ends in a blank
        // that an exact comparison must include.
        Calls << QStringLiteral("HtmlGet %1 %2 %3 %4 %5")
                     .arg(int(elementMode))
                     .arg(element)
                     .arg(index)
                     .arg(int(textMode))
                     .arg(attribute);
        // Written even when HtmlResult is false, so the caller's string is overwritten on a failed
        // call as well.
        text = HtmlText;
        return HtmlResult;
    }

private:
    QString m_name;
    QString m_url;
};
