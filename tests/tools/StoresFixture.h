#pragma once

#include "tests/core/CoreFixture.h"
#include "tests/support/QtPrinters.h"

#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "tools/ManagerTools.h"

#include <QDir>

namespace storestest {

using namespace coretest;
using qrx::xml::DomDocument;
using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

// A controller with its folders and the stores' companion installed, as the
// program's start-up leaves it before the stores are loaded.
class StoresTest : public CoreTest
{
protected:
    void TearDown() override
    {
        DocumentGlobals::Reset();
        CoreTest::TearDown();
    }

    ManagerTools& NewStores()
    {
        Manager& m = NewManager();
        EXPECT_TRUE(m.PrepareSettings());
        return ManagerTools::Shared();
    }

    // The settings file as text, whatever its encoding.
    QString SavedText(const char* name) const { return FromUtf16File(ReadFile(SettingsPath(name))); }

    static QString Fixture(const char* name)
    {
        return QDir(QStringLiteral(QRX_TEST_DATA_DIR)).filePath(QLatin1String(name));
    }

    // The ids of the root's children of that name, in order.
    static QStringList Ids(const DomNode& parent, const QString& tag, const QString& attribute = QStringLiteral("id"))
    {
        QStringList ids;
        for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (c.nodeType() == DomNodeType::Element && c.nodeName() == tag)
                ids << c.toElement().getAttribute(attribute);
        }
        return ids;
    }

    static DomDocument Parse(const QString& xml)
    {
        DomDocument d = DomDocument::create();
        EXPECT_TRUE(d.loadXML(xml)) << xml.toStdString();
        return d;
    }
};

} // namespace storestest
