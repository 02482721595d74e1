#pragma once

#include "browser/BrowserWindowServices.h"

#include <QStringList>
#include <QWidget>

// A web-browser child window without a browser: it records what it is asked.
class FakeBrowserWindow : public QWidget, public BrowserWindowServices
{
public:
    explicit FakeBrowserWindow(const QString& name = QString()) : m_name(name) { }

    bool Alive = true;
    QString Charset;
    QStringList Calls;

    bool IsAlive() const override { return Alive; }
    QString BrowserId() const override { return m_name; }
    void LetBrowserId(const QString& name) override { m_name = name; }
    QString CurrentUrl() const override { return m_url; }
    QString PageTitle() const override { return QStringLiteral("Page of ") + m_name; }
    void NavigateTo(const QString& url) override
    {
        Calls << QStringLiteral("NavigateTo ") + url;
        m_url = url;
    }
    void StopNavigation() override { Calls << QStringLiteral("StopNavigation"); }
    void PrintPage() override { Calls << QStringLiteral("PrintPage"); }
    void SavePageAs() override { Calls << QStringLiteral("SavePageAs"); }
    bool FocusContent() override
    {
        Calls << QStringLiteral("FocusContent");
        return true;
    }
    void ArrangeControls() override { Calls << QStringLiteral("ArrangeControls"); }
    QString PageCharset() const override { return Charset; }
    void SetPageCharset(const QString& name) override
    {
        Calls << QStringLiteral("SetPageCharset ") + name;
        Charset = name;
    }

private:
    QString m_name;
    QString m_url;
};
