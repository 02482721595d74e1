/*
 * Chooses a font's family and size from the options or, when they give no name on an older system,
 * from the user's locale. Locale facts come from one replaceable source, so SetLocaleSource
 * governs the font choice and the character set alike. FontExists is the shared test: it asks the
 * font system what a name resolves to, and callers go on with the reported name.
 */
#include "core/ApplicationFont.h"

#include "core/OptionsDictionary.h"
#include "platform/shell/LocaleInfo.h"

#include <QFontInfo>

#include <cmath>

namespace {

// The user's locale as the platform's locale service reports it.
ApplicationFont::LocaleFacts SystemLocaleFacts()
{
    ApplicationFont::LocaleFacts f;
    // Packed the way PrimaryLangId and SubLangId take it apart: primary 4 with sub-language 2
    // gives 4 + 2 * 1024 = 2052.
    f.langId = LocaleInfo::PrimaryLanguageId() + LocaleInfo::SubLanguageId() * 1024;
    f.charset = LocaleInfo::CharacterSet();
    return f;
}

std::function<ApplicationFont::LocaleFacts()>& Source()
{
    static std::function<ApplicationFont::LocaleFacts()> s = SystemLocaleFacts;
    return s;
}

} // namespace

ApplicationFont::LocaleFacts ApplicationFont::Locale()
{
    return Source()();
}

void ApplicationFont::SetLocaleSource(std::function<LocaleFacts()> source)
{
    // An empty source puts the platform's locale back, so Locale never calls an empty function.
    Source() = source ? std::move(source) : SystemLocaleFacts;
}

bool ApplicationFont::FontExists(QString& name)
{
    const QString given = name;
    if (given.isEmpty()) {
        name.clear();
        return false;
    }
    QFont probe(given);
    probe.setStyleHint(QFont::AnyStyle, QFont::NoFontMerging);
    // QFontInfo gives the family really matched, so a missing font shows up as a different name;
    // name then holds that substitute.
    const QString reported = QFontInfo(probe).family();
    name = reported;
    return reported.compare(given, Qt::CaseInsensitive) == 0;
}

void ApplicationFont::ApplyLocaleDefaultFont(QFont& font, const OptionsDictionary* o, int* charset)
{
    double size = 12;
    if (o && o->Exists(QStringLiteral("ApplicationFontSize")) && o->IsNumeric(QStringLiteral("ApplicationFontSize"))) {
        double d = 0;
        const QVariant v = o->Value(QStringLiteral("ApplicationFontSize"));
        if (v.typeId() == QMetaType::QString)
            OptionsDictionary::ParseNumber(v.toString(), &d);
        else
            d = v.toDouble();
        size = std::round(d * 10000.0) / 10000.0; // four decimal places
    }
    const LocaleFacts loc = Locale();
    const int primary = PrimaryLangId(loc.langId);
    const int sub = SubLangId(loc.langId);
    switch (primary) {
    case 4:
        if (sub == 1)
            font.setFamily(QStringLiteral("新細明體"));
        else if (sub == 2)
            font.setFamily(QStringLiteral("宋体"));
        break;
    case 17:
        font.setFamily(QStringLiteral("ＭＳ Ｐゴシック"));
        break;
    case 18:
        if (sub == 1 || sub == 2)
            font.setFamily(QStringLiteral("굴림"));
        break;
    default: {
        // Only this branch reports a character set; the families chosen above leave charset as it
        // was.
        if (charset)
            *charset = loc.charset;
        QString name;
        for (const char* candidate : {"Verdana", "Arial"}) {
            name = QString::fromLatin1(candidate);
            if (FontExists(name))
                break;
            name.clear();
        }
        if (name.isEmpty()) {
            name = QStringLiteral("System");
            // Called for its side effect: "System" is replaced by the family the font system
            // reports for it.
            FontExists(name);
        }
        font.setFamily(name);
        break;
    }
    }
    // An option of 0 or less keeps the font's own size, while a missing or non-numeric one gives
    // 12.
    if (size > 0)
        font.setPointSizeF(size);
}

void ApplicationFont::ApplyApplicationFont(QFont& font, const OptionsDictionary* o, bool isNt5OrLater, int* charset)
{
    const QString name = o ? o->Text(QStringLiteral("ApplicationFontName")) : QString();
    qint32 size = 0;
    if (o && o->IsNumeric(QStringLiteral("ApplicationFontSize")))
        size = o->Long(QStringLiteral("ApplicationFontSize"), 0);
    if (!name.isEmpty()) {
        font.setFamily(name);
    } else if (!isNt5OrLater) {
        // The locale default reads the size option itself, fractions included, so the whole-number
        // size below is skipped.
        ApplyLocaleDefaultFont(font, o, charset);
        return;
    }
    if (size > 0)
        font.setPointSize(size);
}

void ApplicationFont::SetLocaleCharset(QFont& font, const QString& fontName, qint16 size, int* charset)
{
    const LocaleFacts loc = Locale();
    const int primary = PrimaryLangId(loc.langId);
    const int sub = SubLangId(loc.langId);
    // -1 stands for no set: primary 4 with a sub-language other than 1 or 2 leaves charset
    // untouched.
    int set = -1;
    if (primary == 4) {
        if (sub == 1)
            set = 136;
        else if (sub == 2)
            set = 134;
    } else if (primary == 17) {
        set = 128;
    } else if (primary == 18) {
        set = 129;
    } else {
        set = loc.charset;
    }
    if (charset && set >= 0)
        *charset = set;
    QString name = fontName;
    if (FontExists(name)) {
        font.setFamily(name);
        if (size > 0)
            font.setPointSize(size);
    }
}
