#include "scripting/ShortcutKeyTable.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using qrx::xml::DomDocument;

DomDocument Xml(const QString& text)
{
    DomDocument doc = DomDocument::create();
    EXPECT_TRUE(doc.loadXML(text)) << text.toStdString();
    return doc;
}

DomDocument Keyboard(const QString& elements)
{
    return Xml(QStringLiteral("<keyboard>") + elements + QStringLiteral("</keyboard>"));
}

QString Binding(const char* window, const char* key, const char* job, const char* extra = "")
{
    return QStringLiteral("<shortcutkey window='%1' key='%2' package='p1' job='%3' %4/>")
        .arg(QLatin1String(window), QLatin1String(key), QLatin1String(job), QLatin1String(extra));
}

// "id=job" per entry in table order, prefix entries as "id=>".
QStringList Entries(const ShortcutKeyTable& table)
{
    QStringList out;
    for (const auto& e : table.Entries())
        out << e->Id() + (e->NonTerminal() ? QStringLiteral("=>") : QLatin1Char('=') + e->JobId());
    return out;
}

// What the loader makes of a file: bindings in file order (a later element
// replaces an earlier one in place), prefix entries derived after them per
// window kind, a binding that holds a prefix's key staying a binding.
TEST(ShortcutKeyTable, LoadsBindingsAndDerivesPrefixes)
{
    struct Case
    {
        const char* name;
        QString elements;
        QStringList entries;
    };
    const Case cases[] = {
        {"two sequences share a prefix",
         Binding("g", "2,75,2,67", "j1") + Binding("g", "2,75,2,68", "j2"),
         {"g^K,^C=j1", "g^K,^D=j2", "g^K=>"}},
        {"a binding holds the prefix's key",
         Binding("g", "2,75", "j1") + Binding("g", "2,75,2,67", "j2"),
         {"g^K=j1", "g^K,^C=j2"}},
        {"prefixes per window kind", Binding("d", "2,75,2,67", "j1"), {"d^K,^C=j1", "d^K=>"}},
        {"three keys, two prefixes", Binding("g", "2,75,2,67,0,88", "j1"), {"g^K,^C,X=j1", "g^K=>", "g^K,^C=>"}},
        {"the later element wins in place",
         Binding("g", "2,65", "j1") + Binding("g", "0,46", "j2") + Binding("g", "2,65", "j3"),
         {"g^A=j3", "gDelete=j2"}},
        {"an empty key keys by the window alone", Binding("g", "", "j1"), {"g=j1"}},
        {"other nodes and names are skipped",
         QStringLiteral("<!-- c --><other window='g' key='2,65'/><Shortcutkey window='g' key='2,66'/>")
             + Binding("g", "2,67", "j1"),
         {"g^C=j1"}},
        {"an unknown window kind is kept", Binding("x", "2,65", "j1"), {"x^A=j1"}},
    };
    for (const Case& c : cases) {
        ShortcutKeyTable table;
        EXPECT_TRUE(table.Load(Keyboard(c.elements))) << c.name;
        EXPECT_EQ(Entries(table), c.entries) << c.name;
    }
}

// Prefix entries are derived, never read: whatever spelling marks an
// element as one, it never replaces the binding with its keys. The written
// spelling "NonTerminal" is not read as a mark.
TEST(ShortcutKeyTable, PrefixMarksInTheFileNeverReplaceBindings)
{
    for (const char* mark : {"nonTerminal='True'", "nonTerminal='1'", "nonTerminal='-1'", "nonTerminal='true'"}) {
        ShortcutKeyTable table;
        table.Load(
            Keyboard(Binding("g", "2,75", "j1") + Binding("g", "2,75", "j2", mark) + Binding("g", "2,66", "j3", mark)));
        EXPECT_EQ(Entries(table), (QStringList{"g^K=j1"})) << mark;
    }
    for (const char* mark : {"nonTerminal='False'", "nonTerminal='0'", "nonTerminal='yes'", "NonTerminal='1'"}) {
        ShortcutKeyTable table;
        table.Load(Keyboard(Binding("g", "2,75", "j1", mark)));
        EXPECT_EQ(Entries(table), (QStringList{"g^K=j1"})) << mark;
    }
}

// A key text that does not parse drops its element alone; a foreign
// document leaves the table as it was.
TEST(ShortcutKeyTable, BadKeysAndForeignFiles)
{
    ShortcutKeyTable table;
    ASSERT_TRUE(table.Load(Keyboard(Binding("g", "2,75", "j1") + Binding("g", "2,75,2", "j2")
                                    + Binding("g", "x,66", "j3") + Binding("d", "0,46", "j4"))));
    EXPECT_EQ(Entries(table), (QStringList{"g^K=j1", "dDelete=j4"}));
    EXPECT_EQ(table.DroppedKeys(), (QStringList{"2,75,2", "x,66"}));

    for (const char* foreign : {"<Keyboard/>", "<k:keyboard xmlns:k='urn:x'/>", "<keys><shortcutkey/></keys>"}) {
        EXPECT_FALSE(table.Load(Xml(QLatin1String(foreign)))) << foreign;
        EXPECT_EQ(table.Count(), 2) << foreign;
    }
    EXPECT_FALSE(table.Load(DomDocument::create()));
}

// Saving writes the bindings only, in table order, with the written
// spelling of the flag, and reads back to the same table; bindings of
// packages that are not loaded are among them.
TEST(ShortcutKeyTable, SavesBindingsAndReadsThemBack)
{
    ShortcutKeyTable table;
    table.Load(Keyboard(Binding("d", "2,75,2,67", "j1") + Binding("g", "0,113", "j2")
                        + QStringLiteral("<shortcutkey window='g' key='4,88' package='pGone' job='jGone'/>")));
    DomDocument saved = Xml(QStringLiteral("<old><x/></old>"));
    table.Save(saved);
    const QString xml = saved.xml();
    EXPECT_TRUE(xml.contains(QStringLiteral("encoding=\"UTF-16\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<shortcutkey window=\"d\" key=\"2,75,2,67\" NonTerminal=\"0\" package=\"p1\" job=\"j1\"/>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("package=\"pGone\" job=\"jGone\""))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<old"))) << xml.toStdString();
    EXPECT_EQ(saved.documentElement().childNodes().length(), 3) << "prefix entries are not written";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keyboard.xml"));
    saved.save(path);
    DomDocument reread = DomDocument::create();
    ASSERT_TRUE(reread.load(path));
    ShortcutKeyTable again;
    ASSERT_TRUE(again.Load(reread));
    EXPECT_EQ(Entries(again), Entries(table));
}

// Put replaces in place; Remove keeps the others findable; derivation drops
// prefix entries of removed bindings and makes those of added ones.
TEST(ShortcutKeyTable, EditsAndDerivationAgain)
{
    ShortcutKeyTable table;
    table.Load(Keyboard(Binding("g", "2,75,2,67", "j1") + Binding("g", "2,65", "j2") + Binding("g", "2,66", "j3")));
    ASSERT_EQ(Entries(table), (QStringList{"g^K,^C=j1", "g^A=j2", "g^B=j3", "g^K=>"}));

    ASSERT_TRUE(table.Remove(QStringLiteral("g^K,^C")));
    EXPECT_FALSE(table.Remove(QStringLiteral("g^K,^C")));
    EXPECT_EQ(table.Find(QStringLiteral("g^B"))->JobId(), QStringLiteral("j3"));
    auto binding = std::make_shared<InputAndCommand>();
    binding->Window = QStringLiteral("g");
    ShortcutKeyInputs keys;
    keys.Parse(QStringLiteral("2,65,2,90"));
    binding->SetInputs(keys);
    binding->SetJobId(QStringLiteral("j4"));
    binding->Refresh();
    table.Put(binding);
    table.DerivePrefixBindings();
    EXPECT_EQ(Entries(table), (QStringList{"g^A=j2", "g^B=j3", "g^A,^Z=j4"}))
        << "g^A is a binding: no prefix entry for it";
}

} // namespace
