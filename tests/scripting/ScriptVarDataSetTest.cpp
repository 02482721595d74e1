/*
 * Exercises a store of string variables grouped by namespace, mostly by writing a file and reading
 * it into a second store. A test either saves through the store or puts raw bytes at the fixture's
 * path, then checks what a fresh store loads or the text on disk. The path lies in a temporary
 * folder that is new for each test, since gtest builds one fixture object per test. SetFilePath
 * has to come before Save and Load, which take no path of their own.
 */
#include "scripting/ScriptVarDataSet.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class ScriptVarDataSetTest : public ::testing::Test
{
protected:
    // Replaces the file with the bytes as given. The QFile closes, and so flushes, as the method
    // returns, so a load that follows sees the whole content.
    QString Write(const QByteArray& bytes)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Returns the file as decoded text without its byte order mark, or an empty string if it
    // cannot be opened.
    QString Text() const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray b = f.readAll();
        if (!b.startsWith("\xff\xfe"))
            return QString::fromUtf8(b);
        // Skips the two mark bytes and halves the rest to count 16-bit units: 10 bytes give (10 -
        // 2) / 2 = 4. The cast reads units in host order, which fits the FF FE mark on a
        // little-endian machine.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
    }
    // Loads into a new object, so what a test finds came from the file and not from the memory of
    // the store that saved it.
    ScriptVarDataSet Reloaded() const
    {
        ScriptVarDataSet next;
        next.SetFilePath(path);
        next.Load();
        return next;
    }

    QTemporaryDir dir;
    // Must stay below dir: members are initialized in declaration order, and this one reads
    // dir.path().
    QString path = QDir(dir.path()).filePath(QStringLiteral("scriptData.xml"));
};

TEST_F(ScriptVarDataSetTest, HostileValuesSurviveASaveAndALoad)
{
    // A CDATA section ends at the first ]]>, so a value holding that text cannot go into one
    // section unchanged. An XML parser also turns a literal CR or CRLF into LF, so a CR needs
    // another form in the file to come back.
    const QString values[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("]]>"),
        QStringLiteral("a]]>b]]]]>>c]]"),
        QStringLiteral("line\r\nbreaks\rand\nmore\r\n"),
        QStringLiteral("\r"),
        QStringLiteral("  \t "),
        QStringLiteral("\n"),
        QStringLiteral("<tag attr=\"v\">&amp; &lt;x/&gt;</tag> ' \""),
        QStringLiteral("<![CDATA[inner]]>"),
        QStringLiteral("\u00e9\u65e5\U0001F600\uFFFD\uE000"),
    };
    ScriptVarDataSet store;
    store.SetFilePath(path);
    for (int i = 0; i < int(std::size(values)); ++i)
        ASSERT_TRUE(store.SetValue(QStringLiteral("ns"), QStringLiteral("v%1").arg(i), values[i]));
    // In an attribute a parser turns literal line breaks and tabs into spaces, so these names come
    // back only if written as character references.
    ASSERT_TRUE(store.SetValue(QStringLiteral("a \"quoted\"\r\nname"), QStringLiteral("<&>\t"), QStringLiteral("x")));
    ASSERT_TRUE(store.Save()) << store.LastSaveError().toStdString();
    EXPECT_TRUE(Text().startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")));
    const ScriptVarDataSet loaded = Reloaded();
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(loaded.GetValue(QStringLiteral("NS"), QStringLiteral("V%1").arg(i)), values[i]) << i;
    EXPECT_EQ(loaded.GetValue(QStringLiteral("a \"quoted\"\r\nname"), QStringLiteral("<&>\t")), QStringLiteral("x"));
}

TEST_F(ScriptVarDataSetTest, WhatXmlCannotHoldIsRefused)
{
    ScriptVarDataSet store;
    // XML 1.0 cannot hold these characters even as references: control codes 7, 0 and 1, a
    // surrogate without its partner, and U+FFFE. The part field is the text the error must contain
    // to tell which argument was refused.
    const struct
    {
        QString ns, name, value;
        const char* part;
    } cases[] = {
        {QStringLiteral("ns"), QStringLiteral("v"), QStringLiteral("bell\a"), "value"},
        {QStringLiteral("ns"), QStringLiteral("v"), QString(QChar(0)), "value"},
        {QStringLiteral("ns"), QStringLiteral("v"), QString(QChar(0xD800)) + QStringLiteral("x"), "value"},
        {QStringLiteral("ns"), QStringLiteral("v"), QString(QChar(0xFFFE)), "value"},
        {QStringLiteral("n\x01s"), QStringLiteral("v"), QStringLiteral("ok"), "namespace name"},
        {QStringLiteral("ns"), QString(QChar(0xDC00)), QStringLiteral("ok"), "variable name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        QString error;
        EXPECT_FALSE(store.SetValue(c.ns, c.name, c.value, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.part))) << error.toStdString();
    }
    // A refused call must not leave an empty namespace behind.
    EXPECT_EQ(store.Namespaces().Count(), 0);
}

TEST_F(ScriptVarDataSetTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    ScriptVarDataSet store;
    store.SetFilePath(path);
    EXPECT_EQ(store.GetValue(QStringLiteral("never"), QStringLiteral("written")), QString());
    store.SetValue(QStringLiteral("Ns"), QStringLiteral("Var"), QStringLiteral("x"));
    // Hits the entry just made: the value becomes y, while the saved text below still spells Ns
    // and Var.
    store.SetValue(QStringLiteral("NS"), QStringLiteral("VAR"), QStringLiteral("y"));
    store.SetValue(QStringLiteral("ns"), QStringLiteral("other"), QStringLiteral(""));
    EXPECT_EQ(store.GetValue(QStringLiteral("ns"), QStringLiteral("var")), QStringLiteral("y"));
    EXPECT_EQ(store.GetValue(QStringLiteral("ns"), QStringLiteral("missing")), QString());
    ASSERT_TRUE(store.Save());
    const QString text = Text();
    EXPECT_TRUE(text.contains(QStringLiteral("<namespace name=\"Ns\"><varString name=\"Var\"><![CDATA[y]]></varString>"
                                             "<varString name=\"other\"><![CDATA[]]></varString></namespace>")))
        << text.toStdString();
    EXPECT_EQ(Reloaded().GetValue(QStringLiteral("NS"), QStringLiteral("Other")), QString());
}

TEST_F(ScriptVarDataSetTest, HandEditedFilesAreReadAsFarAsTheyGo)
{
    Write("<?xml version=\"1.0\"?>\n"
          "<anyRoot>\n"
          "  <namespace name=\"n\">\n"
          "    <varString name=\"split\"><![CDATA[one]]><![CDATA[two]]>three</varString>\n"
          "    <varString name=\"empty\"></varString>\n"
          "    <varString name=\"comment\"><!-- c --><![CDATA[x]]></varString>\n"
          "    <varString name=\"text\">plain &amp; text</varString>\n"
          "    <varString name=\"twice\">first</varString>\n"
          "    <VarString name=\"case\">no</VarString>\n"
          "    <varString name=\"TWICE\">second</varString>\n"
          "    <varString>no name</varString>\n"
          "  </namespace>\n"
          "  <other><varString name=\"outside\">no</varString></other>\n"
          "</anyRoot>\n");
    const ScriptVarDataSet store = Reloaded();
    // Adjacent sections and text join, giving onetwothree. An element with no content, or with a
    // comment ahead of its text, yields no variable, and one without a name attribute is stored
    // under the empty name. Element names, unlike variable names, are matched by case.
    const struct
    {
        const char* name;
        bool found;
        const char* value;
    } cases[] = {{"split", true, "onetwothree"}, {"empty", false, ""},      {"comment", false, ""},
                 {"text", true, "plain & text"}, {"twice", true, "second"}, {"case", false, ""},
                 {"", true, "no name"},          {"outside", false, ""}};
    std::shared_ptr<ScriptVarDataNs> ns;
    ASSERT_TRUE(store.FindNamespace(QStringLiteral("N"), ns));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString value;
        EXPECT_EQ(ns->FindValue(QLatin1String(c.name), value), c.found);
        EXPECT_EQ(value, QLatin1String(c.value));
    }
    // The index counts from 0 over the stored split, text, twice. The repeat as TWICE changed the
    // value but neither the place nor the spelling.
    EXPECT_EQ(ns->Variables().KeyAt(2), QStringLiteral("twice"));
}

TEST_F(ScriptVarDataSetTest, NothingExternalIsFetched)
{
    // A real, readable file, so a parser that resolved the entity would put its text into v.
    const QString secret = QDir(dir.path()).filePath(QStringLiteral("secret.txt"));
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SECRET");
    f.close();
    Write(QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE scriptData [<!ENTITY s SYSTEM \"%1\">]>"
                         "<scriptData><namespace name=\"n\"><varString name=\"v\">&s;</varString>"
                         "<varString name=\"w\">kept</varString></namespace></scriptData>")
              .arg(QUrl::fromLocalFile(secret).toString())
              .toUtf8());
    const ScriptVarDataSet store = Reloaded();
    EXPECT_FALSE(store.GetValue(QStringLiteral("n"), QStringLiteral("v")).contains(QStringLiteral("SECRET")));
}

TEST_F(ScriptVarDataSetTest, AFailedSaveIsReported)
{
    ScriptVarDataSet store;
    // No path has been set yet, so Save has nowhere to write.
    store.SetValue(QStringLiteral("n"), QStringLiteral("v"), QStringLiteral("x"));
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.LastSaveError().isEmpty());
    // Save does not create missing parent folders.
    store.SetFilePath(QDir(dir.path()).filePath(QStringLiteral("no/such/folder/scriptData.xml")));
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.LastSaveError().isEmpty());
    // A folder in the file's place.
    store.SetFilePath(dir.path());
    EXPECT_FALSE(store.Save());
}

} // namespace
