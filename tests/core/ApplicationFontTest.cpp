#include "core/ApplicationFont.h"
#include "core/OptionsDictionary.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

struct LocaleGuard
{
    explicit LocaleGuard(ApplicationFont::LocaleFacts f)
    {
        ApplicationFont::SetLocaleSource([f] { return f; });
    }
    ~LocaleGuard() { ApplicationFont::SetLocaleSource(nullptr); }
};

OptionsDictionary Options(const QVariant& name, const QVariant& size)
{
    OptionsDictionary o;
    if (name.isValid())
        o.Set(QStringLiteral("ApplicationFontName"), name);
    if (size.isValid())
        o.Set(QStringLiteral("ApplicationFontSize"), size);
    return o;
}

QFont StartFont()
{
    QFont f(QStringLiteral("Start Family"));
    f.setPointSizeF(7);
    return f;
}

TEST(ApplicationFont, FromOptionsOnCurrentSystems)
{
    const struct
    {
        QVariant name, size;
        const char* family;
        double points;
    } cases[] = {
        {QStringLiteral("Arial"), QStringLiteral("11"), "Arial", 11},
        {QString(), 10, "Start Family", 10},          // no name: the font keeps its own
        {QStringLiteral("Arial"), 10.5, "Arial", 10}, // halves to even
        {QStringLiteral("Arial"), 11.5, "Arial", 12},
        {QStringLiteral("Arial"), QStringLiteral("0"), "Arial", 7}, // 0 leaves the size alone
        {QStringLiteral("Arial"), QStringLiteral("big"), "Arial", 7},
        {QStringLiteral("Arial"), QVariant(), "Arial", 7},
    };
    LocaleGuard japanese({17 + 1024, 128}); // ignored on current systems
    for (const auto& c : cases) {
        const OptionsDictionary o = Options(c.name, c.size);
        QFont f = StartFont();
        int charset = -1;
        ApplicationFont::ApplyApplicationFont(f, &o, true, &charset);
        EXPECT_EQ(f.family(), QString::fromLatin1(c.family)) << c.name.toString().toStdString();
        EXPECT_EQ(f.pointSizeF(), c.points) << c.size.toString().toStdString();
        EXPECT_EQ(charset, -1);
    }
}

TEST(ApplicationFont, LocaleDefaultOnOlderSystemsWithoutName)
{
    const struct
    {
        int langId;
        QVariant size;
        const char16_t* family; // null: unchanged
        double points;
    } cases[] = {
        {17 + 1024, QVariant(), u"ＭＳ Ｐゴシック", 12},
        {17 + 1024, 10.5, u"ＭＳ Ｐゴシック", 10.5}, // the fraction is kept here
        {17 + 1024, QStringLiteral("x"), u"ＭＳ Ｐゴシック", 12},
        {4 + 1 * 1024, 9, u"新細明體", 9},
        {4 + 2 * 1024, 9, u"宋体", 9},
        {4 + 3 * 1024, 9, nullptr, 9},
        {18 + 1 * 1024, 9, u"굴림", 9},
        {18 + 2 * 1024, 9, u"굴림", 9},
        {18 + 3 * 1024, 9, nullptr, 9},
        // A sort order above the 16 language bits does not change the language.
        {0x10000 + 17 + 1024, 9, u"ＭＳ Ｐゴシック", 9},
    };
    for (const auto& c : cases) {
        LocaleGuard locale({c.langId, 77});
        const OptionsDictionary o = Options(QString(), c.size);
        QFont f = StartFont();
        int charset = -1;
        ApplicationFont::ApplyApplicationFont(f, &o, false, &charset);
        const QString expected = c.family ? QString::fromUtf16(c.family) : QStringLiteral("Start Family");
        EXPECT_EQ(f.family(), expected) << c.langId;
        EXPECT_EQ(f.pointSizeF(), c.points) << c.langId;
        EXPECT_EQ(charset, -1) << "no charset for Chinese, Japanese and Korean";
    }
}

TEST(ApplicationFont, OtherLocalesTakeTheFirstExistingFontAndTheCharset)
{
    LocaleGuard german({7 + 1024, 0});
    const OptionsDictionary o = Options(QString(), QVariant());
    QFont f = StartFont();
    int charset = -1;
    ApplicationFont::ApplyApplicationFont(f, &o, false, &charset);
    EXPECT_EQ(charset, 0);
    EXPECT_EQ(f.pointSizeF(), 12);
    // Whatever was chosen, it is a name the font system confirms.
    QString name = f.family();
    EXPECT_TRUE(ApplicationFont::FontExists(name)) << f.family().toStdString();
}

TEST(ApplicationFont, FontExistsReportsTheSystemsName)
{
    QString name = QFontInfo(QFont()).family();
    const QString lower = name.toLower();
    QString asked = lower;
    EXPECT_TRUE(ApplicationFont::FontExists(asked));
    EXPECT_EQ(asked, name); // replaced by the reported spelling

    QString missing = QStringLiteral("No Such Font Family 8472");
    EXPECT_FALSE(ApplicationFont::FontExists(missing));
    EXPECT_NE(missing, QStringLiteral("No Such Font Family 8472"));

    QString empty;
    EXPECT_FALSE(ApplicationFont::FontExists(empty));
}

TEST(ApplicationFont, LanguageIdParts)
{
    EXPECT_EQ(ApplicationFont::PrimaryLangId(0x0411), 17);
    EXPECT_EQ(ApplicationFont::SubLangId(0x0411), 1);
    EXPECT_EQ(ApplicationFont::PrimaryLangId(0x0804), 4);
    EXPECT_EQ(ApplicationFont::SubLangId(0x0804), 2);
    EXPECT_EQ(ApplicationFont::PrimaryLangId(0x10407), 7);
    EXPECT_EQ(ApplicationFont::SubLangId(0x10407), 1);
}

} // namespace
