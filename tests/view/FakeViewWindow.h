#pragma once

#include "view/ViewWindowServices.h"

#include "browser/xhtml/ParamXhtmlSourceCopy.h"
#include "platform/xml/DomDocument.h"

#include <QStringList>

#include <functional>

#include <optional>

// The main window as a view sees it: palette items from a store document, a
// scripted answer of the XHTML copy wizard, and a log of script runs.
// Installs itself while it lives.
struct FakeViewWindow : ViewWindowServices
{
    FakeViewWindow() { ViewWindowServices::gFrmMain = this; }
    ~FakeViewWindow() override { ViewWindowServices::gFrmMain = nullptr; }

    qrx::xml::DomElement FindPaletteItem(const QString& name) override
    {
        const QString key = name.isEmpty() ? currentItem : name;
        for (qrx::xml::DomNode c = palette.documentElement().firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (c.nodeType() == qrx::xml::DomNodeType::Element
                && c.toElement().getAttribute(QStringLiteral("name")) == key)
                return c.toElement();
        }
        return {};
    }
    bool AskXhtmlSourceCopy(ParamXhtmlSourceCopy& param) override
    {
        ++wizardShown;
        if (!wizardAnswer)
            return false;
        param = *wizardAnswer;
        return true;
    }
    bool RunScriptProcedure(const QString& moduleName, const QString& procedureName) override
    {
        scriptRuns << moduleName + QLatin1Char('.') + procedureName;
        return true;
    }

    void ShowPleaseWait() override { pleaseWait << QStringLiteral("show"); }
    void HidePleaseWait() override { pleaseWait << QStringLiteral("hide"); }
    void SetPleaseWaitCancel(std::function<void()> onCancel) override
    {
        pleaseWait << (onCancel ? QStringLiteral("cancel") : QStringLiteral("cancel none"));
        if (onCancel && pressCancel)
            onCancel();
    }

    qrx::xml::DomDocument palette = qrx::xml::DomDocument::create();
    QString currentItem;
    std::optional<ParamXhtmlSourceCopy> wizardAnswer; // none: cancelled
    int wizardShown = 0;
    QStringList scriptRuns;
    QStringList pleaseWait;
    bool pressCancel = false; // each Cancel is pressed as the window gets it
};
