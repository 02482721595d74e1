/*
 * Checks how the tools store completes, numbers, edits and looks up procedures and their
 * operations. A test loads a tools.xml fragment through Loaded, or takes empty stores where only
 * the built-in method tables matter. It then calls the store by procedure id and list index, and
 * compares the resulting XML or the list of methods. The XML is compared as text, so attribute
 * order counts as much as the values. Calls with an unknown id or an index outside the list are
 * expected to do nothing or to return null or empty results.
 */
#include "StoresFixture.h"

namespace {

using namespace storestest;

class ProceduresStoreTest : public StoresTest
{
protected:
    // Builds a tools.xml around the fragment and loads it into new stores. The fragment is pasted
    // in as it stands, so it must be well-formed XML. The file has to be written before LoadTools
    // runs. Calling this again within one test starts over from the new fragment.
    ManagerTools& Loaded(const QString& procedures)
    {
        WriteFile(SettingsPath("tools.xml"), (QStringLiteral("<tools><searches/><procedures>") + procedures
                                              + QStringLiteral("</procedures></tools>"))
                                                 .toUtf8());
        ManagerTools& t = NewStores();
        t.Controller().FillOperationDisplayNames();
        t.LoadTools();
        return t;
    }

    // The methods of the procedure's operations, in list order.
    static QStringList Methods(ManagerTools& t, const QString& id)
    {
        // Ids collects one attribute per child element; naming "method" here gives the step order
        // instead of ids.
        return Ids(t.GetOperationsElement(id), QStringLiteral("operation"), QStringLiteral("method"));
    }
};

TEST_F(ProceduresStoreTest, OperationsGetTheDefaultsOfTheirMethod)
{
    // The rows cover a missing method, a method with no attributes, a default already given, a
    // method that gets no defaults, and a method in the wrong case.
    ManagerTools& t = Loaded(QStringLiteral("<procedure id='p1'><operations>"
                                            "<operation/>"
                                            "<operation method='copy'/>"
                                            "<operation method='remove' descendant='false'/>"
                                            "<operation method='textFilter' node='x'/>"
                                            "<operation method='Remove'/>"
                                            "<operation method='addText'/>"
                                            "<operation method='replaceRegExp' IC='0'/>"
                                            "</operations></procedure>"));
    // Attributes from the file stay first with their own spelling, and the missing defaults
    // follow. So descendant='false' is kept ahead of the added node, and IC='0' is not rewritten
    // to "False". An operation without a method becomes a substitute, while "Remove" gets no
    // defaults because this lookup is case-sensitive.
    const char* const expected[] = {
        "<operation method=\"substitute\" node=\".\" applyTo=\"value\" pattern=\"\" replace=\"\" IC=\"True\" "
        "word=\"True\"/>",
        "<operation method=\"copy\" node=\".\" dest=\".\" addNodeLocation=\"append\" move=\"False\" "
        "descendant=\"True\"/>",
        "<operation method=\"remove\" descendant=\"false\" node=\".\"/>",
        "<operation method=\"textFilter\" node=\"x\"/>",
        "<operation method=\"Remove\"/>",
        "<operation method=\"addText\" node=\".\" nodeValue=\"\" addNodeLocation=\"append\"/>",
        "<operation method=\"replaceRegExp\" IC=\"0\" node=\".\" applyTo=\"value\" matchNode=\".\" "
        "matchApplyTo=\"value\" pattern=\"\" replace=\"\" global=\"True\" multiline=\"True\"/>",
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.GetOperation(QStringLiteral("p1"), i).xml(), QLatin1String(expected[i])) << i;
    // Valid indexes are 0 to 6, so 7 is the first one past the end.
    EXPECT_TRUE(t.GetOperation(QStringLiteral("p1"), 7).isNull());
    EXPECT_TRUE(t.GetOperation(QStringLiteral("p1"), -1).isNull());
    EXPECT_TRUE(t.GetOperation(QStringLiteral("p2"), 0).isNull());
}

TEST_F(ProceduresStoreTest, KindsAndDisplayNames)
{
    ManagerTools& t = NewStores();
    t.Controller().FillOperationDisplayNames();
    // The kind is found whatever the case of the method, but the display name needs the exact
    // spelling: "Remove" gives kind 0 and an empty name. An empty or unknown method gives 10, one
    // above the last real kind.
    const struct
    {
        const char* method;
        int kind;
        const char* display;
    } rows[] = {
        {"remove", 0, "Remove Node"},
        {"copy", 1, "Copy Node"},
        {"substitute", 2, "Substitute"},
        {"replaceRegExp", 3, "Replace by Regular Expression"},
        {"setAttribute", 4, "Set Attribute"},
        {"addElement", 5, "Add Element"},
        {"addText", 6, "Add Text"},
        {"case", 7, "Case"},
        {"textFilter", 8, "Text Filter"},
        {"break", 9, "Break and Continue Next"},
        {"Remove", 0, ""},
        {"BREAK", 9, ""},
        {"", 10, ""},
        {"unknown", 10, ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(t.GetOperationKind(QString::fromLatin1(r.method)), r.kind) << r.method;
        EXPECT_EQ(t.GetOperationDisplayName(QString::fromLatin1(r.method)), QLatin1String(r.display)) << r.method;
    }
    // The display list has an order of its own, not that of the kinds: addElement is kind 5 but
    // comes third.
    QStringList order;
    for (const auto& p : t.OperationDisplayNames())
        order << p.first;
    EXPECT_EQ(order, (QStringList{"remove", "copy", "addElement", "setAttribute", "addText", "substitute",
                                  "replaceRegExp", "case", "textFilter", "break"}));
}

TEST_F(ProceduresStoreTest, NewIdsSkipTheIdsInUse)
{
    // The ids leave gaps at 3 and 4, and the last number is too large for a 32-bit integer. It
    // must neither break the numbering nor push new ids beyond it.
    ManagerTools& t = Loaded(QStringLiteral("<procedure id='p1'/><procedure id='p2'/><procedure id='p5'/>"
                                            "<procedure id='p99999999999'/>"));
    EXPECT_EQ(t.AddProcedure(QStringLiteral("a"), QString()), QStringLiteral("p3"));
    // Asking for an id uses it up even though no procedure is added with it. The next add
    // therefore passes over p4 and the occupied p5 and gets p6.
    EXPECT_EQ(t.NewProcedureId(), QStringLiteral("p4"));
    EXPECT_EQ(t.AddProcedure(QStringLiteral("b"), QString()), QStringLiteral("p6"));
    // Ids are kept from run to run, whatever their number.
    EXPECT_EQ(Ids(t.ProceduresElement(), QStringLiteral("procedure")),
              (QStringList{"p1", "p2", "p5", "p99999999999", "p3", "p6"}));
    // A new procedure has its operations element from the start, so steps can be inserted at once.
    EXPECT_EQ(t.GetProcedure(QStringLiteral("p3")).xml(),
              QStringLiteral("<procedure name=\"a\" keywords=\"\" id=\"p3\"><operations/></procedure>"));
}

TEST_F(ProceduresStoreTest, MissingEmptyAndRepeatedIdsBecomeFreeOnes)
{
    ManagerTools& t = Loaded(
        QStringLiteral("<procedure id='p2' name='first'/><procedure name='no id'/><procedure id='p2' name='second'/>"
                       "<procedure id='' name='empty'/>"));
    // The nameless id takes the lowest free number, p1. The second p2 becomes p3 and the empty one
    // p4, while the order of the procedures stays the same.
    EXPECT_EQ(Ids(t.ProceduresElement(), QStringLiteral("procedure")), (QStringList{"p2", "p1", "p3", "p4"}));
    // Each one can be found, and the first keeps the id that queries link to.
    EXPECT_EQ(t.GetProcedure(QStringLiteral("p2")).getAttribute(QStringLiteral("name")), QStringLiteral("first"));
    EXPECT_EQ(t.GetProcedure(QStringLiteral("p3")).getAttribute(QStringLiteral("name")), QStringLiteral("second"));
    EXPECT_TRUE(t.GetProcedure(QString()).isNull());
}

TEST_F(ProceduresStoreTest, InsertRemoveAndSetAttribute)
{
    ManagerTools& t = Loaded(QStringLiteral("<procedure id='p1'><operations><operation method='case'/>"
                                            "<operation method='break'/><operation method='copy'/></operations>"
                                            "</procedure>"));
    const QString p = QStringLiteral("p1");
    t.InsertOperation(p, 0, QStringLiteral("remove"));
    EXPECT_EQ(Methods(t, p), (QStringList{"remove", "case", "break", "copy"}));
    EXPECT_EQ(t.GetOperation(p, 0).xml(),
              QStringLiteral("<operation method=\"remove\" node=\".\" descendant=\"True\"/>"));
    // An index past the end and a negative one both append, so neither insertion is lost.
    t.InsertOperation(p, 7, QStringLiteral("addText"));
    t.InsertOperation(p, -1, QStringLiteral("case"));
    EXPECT_EQ(Methods(t, p), (QStringList{"remove", "case", "break", "copy", "addText", "case"}));

    // Index 1 is the first "case"; 9 and -1 lie outside the list and remove nothing.
    t.RemoveOperation(p, 1);
    t.RemoveOperation(p, 9);
    t.RemoveOperation(p, -1);
    EXPECT_EQ(Methods(t, p), (QStringList{"remove", "break", "copy", "addText", "case"}));

    t.SetOperationAttribute(p, 1, QStringLiteral("node"), QStringLiteral("a/b"));
    // The list has five operations now, so 5 is just past the end and must change nothing.
    t.SetOperationAttribute(p, 5, QStringLiteral("node"), QStringLiteral("x"));
    t.SetOperationAttribute(p, -1, QStringLiteral("node"), QStringLiteral("x"));
    EXPECT_EQ(t.GetOperation(p, 1).xml(), QStringLiteral("<operation method=\"break\" node=\"a/b\"/>"));
    // Inserting into an unknown procedure must not create it.
    t.InsertOperation(QStringLiteral("p9"), 0, QStringLiteral("case"));
    EXPECT_TRUE(t.GetProcedure(QStringLiteral("p9")).isNull());
}

TEST_F(ProceduresStoreTest, MovesGoExactlyTheStepTheButtonNames)
{
    // The target is the index the operation has after the move: 1 to 2 turns 0 1 2 3 into 0 2 1 3.
    // A target of -1 means the last place, while a source outside the list or a target past the
    // end leaves the order alone.
    const struct
    {
        const char* what;
        int from, to;
        const char* order;
    } moves[] = {
        {"down from 1", 1, 2, "0 2 1 3"}, {"to last from 0", 0, -1, "1 2 3 0"},   {"to top from 3", 3, 0, "3 0 1 2"},
        {"up from 2", 2, 1, "0 2 1 3"},   {"down from the end", 3, 4, "0 1 2 3"}, {"from outside", 4, 0, "0 1 2 3"},
        {"from -1", -1, 0, "0 1 2 3"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        // Loaded again for each row, so that every move starts from x0 to x3 and not from the
        // result of the row before.
        ManagerTools& t = Loaded(QStringLiteral("<procedure id='p1'><operations><operation method='x0'/>"
                                                "<operation method='x1'/><operation method='x2'/>"
                                                "<operation method='x3'/></operations></procedure>"));
        t.MoveOperation(QStringLiteral("p1"), m.from, m.to);
        QStringList order;
        for (const QString& method : Methods(t, QStringLiteral("p1")))
            order << method.mid(1);
        EXPECT_EQ(order.join(QLatin1Char(' ')), QLatin1String(m.order));
    }
}

TEST_F(ProceduresStoreTest, DuplicateAndRemove)
{
    ManagerTools& t = Loaded(QStringLiteral("<procedure id='p1' name='a' keywords='k'><operations>"
                                            "<operation method='case' type='upper'/></operations></procedure>"
                                            "<procedure id='p2'/>"));
    const QString copy = t.DuplicateProcedure(QStringLiteral("p1"), QStringLiteral("b"));
    EXPECT_EQ(copy, QStringLiteral("p3"));
    // The copy keeps the keywords and steps of its source; only the id and the name differ. The
    // type from the file stands before the defaults node and applyTo.
    EXPECT_EQ(t.GetProcedure(copy).xml(),
              QStringLiteral("<procedure id=\"p3\" name=\"b\" keywords=\"k\"><operations><operation method=\"case\" "
                             "type=\"upper\" node=\".\" applyTo=\"value\"/></operations></procedure>"));
    EXPECT_EQ(t.DuplicateProcedure(QStringLiteral("p8"), QStringLiteral("c")), QString());

    t.SetCurrentProcedure(copy);
    EXPECT_EQ(t.CurrentProcedure(), t.GetOperationsElement(copy));
    // The removed procedure is also the current one, so the current one must become null and not
    // go on pointing at a detached step list.
    t.RemoveProcedure(copy);
    EXPECT_TRUE(t.GetProcedure(copy).isNull());
    EXPECT_TRUE(t.CurrentProcedure().isNull());
    t.RemoveProcedure(QStringLiteral("p8"));
    EXPECT_EQ(Ids(t.ProceduresElement(), QStringLiteral("procedure")), (QStringList{"p1", "p2"}));
}

TEST_F(ProceduresStoreTest, CurrentProcedureIsItsStepList)
{
    // The procedure is stored without an operations element, yet selecting it must give one that
    // belongs to it.
    ManagerTools& t = Loaded(QStringLiteral("<procedure id='p1'/>"));
    t.SetCurrentProcedure(QStringLiteral("p9"));
    EXPECT_TRUE(t.CurrentProcedure().isNull());
    t.SetCurrentProcedure(QStringLiteral("p1"));
    EXPECT_EQ(t.CurrentProcedure().nodeName(), QStringLiteral("operations"));
    EXPECT_EQ(t.CurrentProcedure().parentNode(), t.GetProcedure(QStringLiteral("p1")));
    t.ClearCurrentProcedure();
    EXPECT_TRUE(t.CurrentProcedure().isNull());
}

} // namespace
