/*
 * Tests the palette, a list of `fragment` items kept in palette.xml, through the ManagerTools
 * calls that load, look up, copy, duplicate, remove, export and import them. A test starts either
 * from a palette file written by Loaded() or from new stores, makes its calls, and then reads the
 * resulting DOM under PaletteRoot(). Items are addressed by ids of the form f1, f2, which the load
 * hands out afresh, so the expected ids follow from the order of the items. Copies share one
 * scratch item named "Palette", while export and import must leave the controller's scratch
 * document empty.
 */
#include "StoresFixture.h"

#include "core/UiTextNames.h"

namespace {

using namespace storestest;

// Adds to the stores fixture a way to start from a given palette, and short access to its items
// and their attributes.
class PaletteStoreTest : public StoresTest
{
protected:
    // The file has to be in the settings folder before LoadPalette() runs, since that call is what
    // reads it.
    ManagerTools& Loaded(const QString& palette)
    {
        WriteFile(SettingsPath("palette.xml"), palette.toUtf8());
        ManagerTools& t = NewStores();
        t.LoadPalette();
        return t;
    }

    // Finds an item by its position among the root's direct `fragment` children, counting from 0.
    // An index past the end gives a null element.
    static DomElement Item(ManagerTools& t, int index)
    {
        int i = 0;
        for (DomNode c = t.PaletteRoot().firstChild(); !c.isNull(); c = c.nextSibling()) {
            // The index advances only on a `fragment`, since && skips i++ for other names. In the
            // load test, `other` therefore takes no number and index 3 is the fragment after it.
            if (c.nodeName() == QLatin1String("fragment") && i++ == index)
                return c.toElement();
        }
        return {};
    }

    // Gives the value only. Where a test must tell a missing attribute from an empty one, it calls
    // getAttribute() with the bool argument instead.
    static QString Attr(const DomElement& e, const char* name) { return e.getAttribute(QLatin1String(name)); }
};

// Covers what a load adds to items that lack attributes, and that ids in the file, be they
// duplicate or odd, are replaced.
TEST_F(PaletteStoreTest, LoadInfersFormatAndTypeAndRenumbers)
{
    ManagerTools& t = Loaded(QStringLiteral(
        "<palette>"
        "<fragment id='f9'><node type='8' val='c'/></fragment>"
        "<fragment id='f9'><a/></fragment>"
        "<fragment/>"
        "<other keep='1'/>"
        "<fragment format='node'/>"
        "<fragment type='3'>x</fragment>"
        "<fragment id='zz'><node type='1' name='e'><children><node type='3' val='t'/></children></node></fragment>"
        "</palette>"));
    // A given format or type is kept. Otherwise a `node` description inside makes the format
    // "node" and supplies its own type, as 8 for the first item; without one the item becomes
    // "raw" with type 11.
    const struct
    {
        const char* format;
        const char* type;
    } expected[] = {{"node", "8"}, {"raw", "11"}, {"raw", "11"}, {"node", "11"}, {"raw", "3"}, {"node", "1"}};
    for (int i = 0; i < 6; ++i) {
        const DomElement item = Item(t, i);
        SCOPED_TRACE(i);
        EXPECT_EQ(Attr(item, "format"), QLatin1String(expected[i].format));
        EXPECT_EQ(Attr(item, "type"), QLatin1String(expected[i].type));
        // Ids are given in document order without regard to the old ones: the two items called f9
        // become f1 and f2, and zz becomes f6.
        EXPECT_EQ(Attr(item, "id"), QStringLiteral("f%1").arg(i + 1));
        bool hasName = false, hasKeywords = false;
        item.getAttribute(QStringLiteral("name"), &hasName);
        item.getAttribute(QStringLiteral("keywords"), &hasKeywords);
        // The values may be empty, but the attributes must exist.
        EXPECT_TRUE(hasName && hasKeywords);
    }
    // Descriptions get their missing parts, down through element descriptions.
    const DomElement comment = Item(t, 0).firstChild().toElement();
    EXPECT_EQ(comment.xml(), QStringLiteral("<node type=\"8\" val=\"c\" prefix=\"\" name=\"\" ns=\"\"/>"));
    // Goes from the sixth item's element description through `children` to the text description
    // within it.
    const DomElement text = Item(t, 5).firstChild().firstChild().firstChild().toElement();
    EXPECT_EQ(text.xml(), QStringLiteral("<node type=\"3\" val=\"t\" prefix=\"\" name=\"\" ns=\"\"/>"));
    // Unknown content stays.
    EXPECT_EQ(Ids(t.PaletteRoot(), QStringLiteral("other"), QStringLiteral("keep")), QStringList{QStringLiteral("1")});
}

TEST_F(PaletteStoreTest, LookupsCompareValuesExactly)
{
    ManagerTools& t =
        Loaded(QStringLiteral("<palette><fragment name='a&quot;b&apos;c'/><fragment name='A'/></palette>"));
    // This name holds both kinds of quote, so no single XPath 1.0 string literal could express it.
    EXPECT_EQ(t.GetPaletteItemByName(QStringLiteral("a\"b'c")), Item(t, 0));
    EXPECT_EQ(t.GetPaletteItemByName(QStringLiteral("A")), Item(t, 1));
    EXPECT_TRUE(t.GetPaletteItemByName(QStringLiteral("a")).isNull());
    EXPECT_EQ(t.GetPaletteItem(QStringLiteral("f2")), Item(t, 1));
    // None of these equals an id. The last would select f2 if it were pasted into a quoted XPath
    // predicate, so it shows that the id is compared as plain text.
    for (const char* id : {"", "f3", "F1", "f1\"]|//*[@id='f2"})
        EXPECT_TRUE(t.GetPaletteItem(QString::fromLatin1(id)).isNull()) << id;
}

// What a copy stores depends on whether the nodes would lose their
// namespace context as plain XML.
TEST_F(PaletteStoreTest, CopiesStoreDescriptionsOnlyWhereNeeded)
{
    ManagerTools& t = NewStores();
    // No white space stands between the elements, so firstChild() and nextSibling() below reach
    // elements and not text nodes.
    const DomDocument source = Parse(QStringLiteral(
        "<?xml-stylesheet href='s.xsl'?><!--top--><r a='1' b='2' c='3'><plain><x>t</x></plain>"
        "<xsl:stylesheet xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template/></xsl:stylesheet>"
        "<empty/></r>"));
    const DomElement r = source.documentElement();
    const DomNode plain = r.firstChild();
    const DomNode xsl = plain.nextSibling();
    const DomNode empty = xsl.nextSibling();

    const struct
    {
        const char* what;
        // Held as a function so that a copy is made only when its row is reached; made earlier, it
        // would be overwritten in the scratch item by the later ones.
        std::function<QString()> copy;
        // The DOM number of the copied node's type, but 11, a document fragment, for a whole
        // document as well as for a list of children.
        const char* type;
        const char* format;
        // Attributes are stored as one description each, so `r` gives 3 and `empty` gives 0. The
        // whole document gives 3 for its processing instruction, its comment and its root.
        int children;
    } cases[] = {
        {"plain element", [&] { return t.CopyNodeToPalette(plain); }, "1", "raw", 1},
        {"prefixed inside", [&] { return t.CopyNodeToPalette(xsl); }, "1", "node", 1},
        {"three attributes", [&] { return t.CopyAttributesToPalette(r); }, "2", "node", 3},
        {"owner's attributes", [&] { return t.CopyAttributesToPalette(r.getAttributeNode(QStringLiteral("b"))); }, "2",
         "node", 3},
        {"no attributes", [&] { return t.CopyAttributesToPalette(empty); }, "2", "node", 0},
        {"whole document", [&] { return t.CopyNodeToPalette(source); }, "11", "node", 3},
        {"children", [&] { return t.CopyChildrenToPalette(r); }, "11", "node", 3},
        {"xml-stylesheet", [&] { return t.CopyNodeToPalette(source.firstChild()); }, "7", "node", 1},
        {"comment", [&] { return t.CopyNodeToPalette(source.firstChild().nextSibling()); }, "8", "raw", 1},
    };
    QString firstId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = c.copy();
        if (firstId.isEmpty())
            firstId = id;
        // Every copy overwrites the one scratch item.
        EXPECT_EQ(id, firstId);
        ASSERT_EQ(Ids(t.PaletteRoot(), QStringLiteral("fragment")).size(), 1);
        const DomElement item = t.GetPaletteItem(id);
        EXPECT_EQ(Attr(item, "name"), QStringLiteral("Palette"));
        EXPECT_EQ(Attr(item, "type"), QLatin1String(c.type));
        EXPECT_EQ(Attr(item, "format"), QLatin1String(c.format));
        // Shows that old content is replaced and not added to: the row without attributes must
        // bring the item from 3 children down to 0.
        EXPECT_EQ(item.childNodes().length(), c.children);
    }
    // A plain copy is the node itself.
    t.CopyNodeToPalette(plain);
    EXPECT_EQ(t.GetPaletteItem(firstId).firstChild().xml(), plain.xml());
}

// A copy replaces the content of the scratch item but must not reset keywords that were edited
// since the last copy.
TEST_F(PaletteStoreTest, ScratchItemKeepsTheUsersKeywords)
{
    ManagerTools& t = NewStores();
    const DomDocument source = Parse(QStringLiteral("<r><a/><b/></r>"));
    const QString id = t.CopyNodeToPalette(source.documentElement().firstChild());
    // This handle stays in use over the next copy, which works only because the same element is
    // refilled rather than replaced by a new one.
    DomElement item = t.GetPaletteItem(id);
    EXPECT_EQ(Attr(item, "keywords"), QStringLiteral("Palette"));
    EXPECT_EQ(Attr(item, "id"), QStringLiteral("f1"));
    item.setAttribute(QStringLiteral("keywords"), QStringLiteral("mine"));
    EXPECT_EQ(t.CopyNodeToPalette(source.documentElement().lastChild()), id);
    EXPECT_EQ(Attr(item, "keywords"), QStringLiteral("mine"));
    EXPECT_EQ(item.firstChild().nodeName(), QStringLiteral("b"));
    EXPECT_EQ(item.childNodes().length(), 1);

    // Removed, it comes back with a new id at the next copy.
    t.RemovePaletteItem(id);
    // The palette has no items left here, yet f1 is not given out again.
    EXPECT_EQ(t.CopyNodeToPalette(source.documentElement()), QStringLiteral("f2"));
}

TEST_F(PaletteStoreTest, ScratchItemIsTheFirstOfItsNameAnywhere)
{
    ManagerTools& t = Loaded(
        QStringLiteral("<palette><group><fragment name='Palette' id=''/></group><fragment name='Palette'/></palette>"));
    // Two items bear the scratch name. The nested one comes first in document order and is taken,
    // although it is no direct child of the root. Its id is f2 because the load has already given
    // f1 to the direct child.
    const DomElement scratch = t.GetScratchPaletteItem();
    EXPECT_EQ(scratch.parentNode().nodeName(), QStringLiteral("group"));
    // A missing or empty id, keywords and type are given to it.
    EXPECT_EQ(Attr(scratch, "id"), QStringLiteral("f2"));
    EXPECT_EQ(Attr(scratch, "keywords"), QStringLiteral("Palette"));
    // A load would have set 11 for a missing type, so the 0 comes from this call.
    EXPECT_EQ(Attr(scratch, "type"), QStringLiteral("0"));
}

TEST_F(PaletteStoreTest, DuplicateAndRemove)
{
    ManagerTools& t = Loaded(QStringLiteral(
        "<palette><fragment name='n' keywords='k' type='1' format='raw'><a x='1'/></fragment></palette>"));
    // Only name, keywords and id differ in the duplicate; type, format and content are carried
    // over.
    const QString copy = t.DuplicatePaletteItem(QStringLiteral("f1"), QStringLiteral("n2"), QStringLiteral("k2"));
    EXPECT_EQ(copy, QStringLiteral("f2"));
    const DomElement item = t.GetPaletteItem(copy);
    EXPECT_EQ(item.xml(), QStringLiteral("<fragment name=\"n2\" keywords=\"k2\" type=\"1\" format=\"raw\" id=\"f2\">"
                                         "<a x=\"1\"/></fragment>"));
    EXPECT_EQ(Attr(t.GetPaletteItem(QStringLiteral("f1")), "name"), QStringLiteral("n"));
    // An unknown id gives an empty string and adds no item, as the list of ids below confirms.
    EXPECT_EQ(t.DuplicatePaletteItem(QStringLiteral("f7"), QStringLiteral("x"), QString()), QString());

    t.RemovePaletteItem(QStringLiteral("f7"));
    EXPECT_EQ(Ids(t.PaletteRoot(), QStringLiteral("fragment")), (QStringList{"f1", "f2"}));
    t.RemovePaletteItem(QStringLiteral("f1"));
    // The remaining item keeps its id; removal does not renumber.
    EXPECT_EQ(Ids(t.PaletteRoot(), QStringLiteral("fragment")), QStringList{"f2"});
}

TEST_F(PaletteStoreTest, ExportWritesTheListedItemsInListOrder)
{
    ManagerTools& t = Loaded(QStringLiteral("<palette><fragment name='a'><a/></fragment><fragment name='b'/>"
                                            "<fragment name='c'/></palette>"));
    const QString path = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("export.xml"));
    // The unknown id in the middle is passed over without making the export fail.
    ASSERT_TRUE(t.ExportPalette({"f3", "nope", "f1"}, path));
    const QByteArray bytes = ReadFile(path);
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    const QString text = FromUtf16File(bytes);
    // The attributes missing from the loaded text appear here because the load has filled them in.
    EXPECT_EQ(text, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<palette>"
                                   "<fragment name=\"c\" keywords=\"\" format=\"raw\" type=\"11\" id=\"f3\"/>"
                                   "<fragment name=\"a\" keywords=\"\" format=\"raw\" type=\"11\" id=\"f1\"><a/>"
                                   "</fragment></palette>\r\n"));
    // The scratch document is left empty for its next use.
    EXPECT_TRUE(t.Controller().ScratchDocument().firstChild().isNull());

    // An empty list is no error: the file is written with an empty root.
    ASSERT_TRUE(t.ExportPalette({}, path));
    EXPECT_TRUE(FromUtf16File(ReadFile(path)).contains(QStringLiteral("<palette/>")));
}

TEST_F(PaletteStoreTest, ExportThatCannotWriteSetsTheStatus)
{
    ManagerTools& t = NewStores();
    t.Controller().ClearStatus();
    // A folder stands at the target path, so no file can be written there.
    const QString folder = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("a-folder"));
    QDir().mkpath(folder);
    EXPECT_FALSE(t.ExportPalette({}, folder));
    EXPECT_FALSE(t.Controller().StatusOk());
    EXPECT_EQ(t.Controller().StatusMessage(), t.Controller().GetUiText(UiTextId::SavingToAFileFailedIf));
    // The line before would also hold if both texts were empty; this one pins the wording.
    EXPECT_TRUE(t.Controller().StatusMessage().startsWith(QStringLiteral("Saving to a file failed.  If")));
}

TEST_F(PaletteStoreTest, ImportAppendsItemsWithNewIds)
{
    ManagerTools& t = Loaded(QStringLiteral("<palette><fragment name='mine'/></palette>"));
    const QString file = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("in.xml"));
    WriteFile(file, "<palette><fragment id='f1' name='x' type='3' format='raw'>t</fragment><junk/>"
                    "<fragment id='f1' name='y'/></palette>");
    ASSERT_TRUE(t.ImportPalette(file));
    // Importing the same file again must not clash. Both of its items claim f1, which `mine`
    // already has, so the first import yields f2 and f3 and the second f4 and f5.
    ASSERT_TRUE(t.ImportPalette(file));
    EXPECT_EQ(Ids(t.PaletteRoot(), QStringLiteral("fragment")), (QStringList{"f1", "f2", "f3", "f4", "f5"}));
    EXPECT_EQ(Ids(t.PaletteRoot(), QStringLiteral("fragment"), QStringLiteral("name")),
              (QStringList{"mine", "x", "y", "x", "y"}));
    EXPECT_EQ(Attr(t.GetPaletteItem(QStringLiteral("f4")), "type"), QStringLiteral("3"));
    EXPECT_TRUE(t.Controller().ScratchDocument().firstChild().isNull());

    // Another root is refused with the reason; a broken file does not load.
    t.Controller().ClearStatus();
    WriteFile(file, "<tools><fragment name='z'/></tools>");
    EXPECT_FALSE(t.ImportPalette(file));
    EXPECT_FALSE(t.Controller().StatusOk());
    EXPECT_TRUE(t.Controller().StatusMessage().contains(QStringLiteral("not a palette file")));
    EXPECT_TRUE(t.Controller().ScratchDocument().firstChild().isNull());
    WriteFile(file, "<palette><fragment>");
    EXPECT_FALSE(t.ImportPalette(file));
    EXPECT_FALSE(t.ImportPalette(QDir(qrx::test::TempRoot()).filePath(QStringLiteral("missing.xml"))));
    // None of the three refused imports has added anything to the five items.
    EXPECT_EQ(Ids(t.PaletteRoot(), QStringLiteral("fragment")).size(), 5);
}

} // namespace
