#pragma once

#include "FakeToolsWindow.h"
#include "StoresFixture.h"

#include "document/Document.h"
#include "document/Documents.h"
#include "tools/SearchEngine.h"

namespace storestest {

// The stores with a fake main window installed, and open documents made
// from text.
class EngineTest : public StoresTest
{
protected:
    void TearDown() override
    {
        if (GlobalModule::gManager && m_tools)
            m_tools->SetWindowServices(nullptr);
        StoresTest::TearDown();
    }

    // The stores with tools.xml holding these searches and procedures.
    ManagerTools& Tools(const QString& searches, const QString& procedures = QString())
    {
        WriteFile(SettingsPath("tools.xml"),
                  (QStringLiteral("<tools><searches>") + searches + QStringLiteral("</searches><procedures>")
                   + procedures + QStringLiteral("</procedures></tools>"))
                      .toUtf8());
        ManagerTools& t = NewStores();
        t.LoadTools();
        t.SetWindowServices(&window);
        m_tools = &t;
        return t;
    }

    // An open, registered document with that content and title; white space
    // is kept so that positions are as written.
    std::shared_ptr<Document> Open(const QString& xml, const QString& title = QStringLiteral("doc"))
    {
        auto document = std::make_shared<Document>();
        DomDocument dom = DocumentGlobals::Tools().CreateDomDocument(false, false, true);
        EXPECT_TRUE(dom.loadXML(xml)) << xml.toStdString();
        document->SetDomDocument(dom);
        document->SetTitle(title);
        DocumentGlobals::DocumentList().Add(document);
        return document;
    }

    // The XPath of every recorded hit, in order.
    QStringList HitPaths()
    {
        return Ids(m_tools->SearchResultsRoot(), QStringLiteral("nodePointer"), QStringLiteral("XPath"));
    }

    static QString Xml(const std::shared_ptr<Document>& document)
    {
        return document->DomDocument().documentElement().xml();
    }

    Manager& Controller() { return m_tools->Controller(); }

    FakeToolsWindow window;

private:
    ManagerTools* m_tools = nullptr;
};

} // namespace storestest
