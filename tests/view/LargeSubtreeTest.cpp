// A subtree of about 10 MB copied and moved through the view: the copy is
// whole, the view stays in step with a fresh render, and undo puts the
// document back.
#include "ViewTestSupport.h"

using namespace viewtest;

namespace {

QString Names(const DomNode& parent)
{
    QStringList names;
    for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling())
        names << c.nodeName();
    return names.join(QLatin1Char(' '));
}

TEST_F(StatusFixture, ATenMegabyteSubtreeIsCopiedAndMoved)
{
    QString xml = QStringLiteral("<root><before/><big>");
    for (int i = 0; xml.size() < 10 * 1024 * 1024; ++i)
        xml += QStringLiteral("<item n='%1'>text <b>bold</b><!--c--><leaf a='x'>y</leaf></item>").arg(i);
    xml += QStringLiteral("</big><after/></root>");
    Open(xml, false);
    const DomNode root = document->DomDocument().documentElement();
    const DomNode big = Select(QStringLiteral("/root/big"));
    const QString bigText = big.xml();
    ASSERT_GT(bigText.size(), 10 * 1000 * 1000);

    ASSERT_TRUE(view->SelectXmlNode(big));
    ASSERT_TRUE(view->CopySelectedNode(MoveCode::AfterNext));
    EXPECT_EQ(Names(root), QStringLiteral("before big big after"));
    EXPECT_EQ(big.nextSibling().xml(), bigText);
    ExpectInStep("copied");

    ASSERT_TRUE(view->SelectXmlNode(big));
    ASSERT_TRUE(view->MoveSelectedNode(MoveCode::Last));
    EXPECT_EQ(Names(root), QStringLiteral("before big after big"));
    EXPECT_EQ(root.lastChild(), big);
    ExpectInStep("moved");

    ASSERT_TRUE(view->Undo());
    ASSERT_TRUE(view->Undo());
    EXPECT_EQ(Names(root), QStringLiteral("before big after"));
    EXPECT_EQ(big.xml(), bigText);
    ExpectInStep("undone");
}

} // namespace
