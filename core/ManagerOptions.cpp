/*
 * Supplies the starting values of the options, repairs numeric options that hold no number, and
 * maps the view style number to its style sheet. LoadOptions calls SetOptionDefaults first, lays
 * the stored values over the result and ends with FixNonNumericOptions. The style lookup then
 * reads ViewStyleNumber from that shared dictionary.
 */
#include "core/Manager.h"

#include "core/GlobalModule.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"

#include <QDir>

namespace {

struct ViewStyle
{
    const char* name;
    const char* sheet;
};

// The position in this table is what ViewStyleNumber stores, so reordering the entries would
// change the style that a saved setting selects.
const ViewStyle kViewStyles[] = {
    {"Cool 1", "ViewStandardCool1.css"},         {"Cool 2", "ViewStandardCool2.css"},
    {"Warm 1", "ViewStandardWarm1.css"},         {"Warm 2", "ViewStandardWarm2.css"},
    {"Contrast 1", "ViewStandardContrast1.css"}, {"Contrast 2", "ViewStandardContrast2.css"},
};

// The numeric options and the value each falls back to when it holds no
// number, in the order the fallbacks are applied.
const QPair<const char*, qint32> kFallbacks[] = {
    {"ApplicationFontSize", 9},
    {"validateOnParse", 0},
    {"resolveExternals", 0},
    {"preserveWhiteSpace", 0},
    {"DocumentWindowTitle", 0},
    {"EditTextAreaMaxLines", 6},
    {"UiLoad", 0},
    {"ViewSelectionPositionRatio", 10},
    {"DocumentWindowMax", 1},
    {"XmlSaveHtmlCompatibility", 0},
    {"XmlSaveBackup", 0},
    {"EditTextAreaColumns", 40},
    {"ViewStyleNumber", 0},
    {"replaceEntity", 0},
    {"MruMaxFiles", 4},
    {"MruMaxFolder", 4},
};

} // namespace

// These values stand when app.xml has no entry, while kFallbacks serves an entry that is not
// numeric. The two can differ: ApplicationFontSize is 10 here and 9 there.
void Manager::SetOptionDefaults()
{
    OptionsDictionary& o = GlobalModule::Options();
    auto s = [&o](const char* key, const QVariant& v) { o.Set(QString::fromLatin1(key), v); };
    // The language and its UiLoad default come from the built-in table, since
    // neither the options nor ui.xml are read yet.
    s("UiLang", ResourceStrings::LoadResText(UiTextId::En));
    s("UiLoad", ResourceStrings::LoadResText(UiTextId::Text21));
    s("ApplicationFontName", QString());
    s("ApplicationFontSize", 10);
    s("validateOnParse", 0);
    s("resolveExternals", 0);
    s("preserveWhiteSpace", 0);
    s("modifyDoctypeSystemId", 0);
    s("replaceEntity", 0);
    s("DocumentWindowTitle", 0);
    s("DocumentWindowMax", 1);
    s("ViewStyleNumber", 0);
    s("HtmlToXhtmlEncoding", QStringLiteral("UTF-16"));
    s("HtmlToXhtmlAnchorAbs", 0);
    s("EditTextAreaMaxLines", 6);
    s("EditTextAreaColumns", 40);
    s("ViewSelectionPositionRatio", 30);
    s("XmlSaveHtmlCompatibility", 0);
    s("XmlSaveBackup", 0);
    s("EntityCatalogFile", QDir(m_programFolder).filePath(QStringLiteral("AppData/entity.xml")));
    s("MruMaxFiles", 4);
    s("MruMaxFolder", 4);
}

void Manager::FixNonNumericOptions()
{
    for (const auto& f : kFallbacks)
        FixNonNumericOption(QString::fromLatin1(f.first), f.second);
}

void Manager::FixNonNumericOption(const QString& key, qint32 fallback)
{
    OptionsDictionary& o = GlobalModule::Options();
    // Only the kind of value is tested, not its range; ViewStyleSheetPath copes with a number
    // outside the table by itself.
    if (!o.IsNumeric(key))
        o.Set(key, fallback);
}

bool Manager::GetViewStyle(int number, QString& name, QString& styleSheetPath) const
{
    // The bound has to match the six entries of kViewStyles, numbered 0 to 5. On false, name and
    // styleSheetPath are left untouched.
    if (number < 0 || number > 5)
        return false;
    name = QString::fromLatin1(kViewStyles[number].name);
    styleSheetPath =
        QDir(m_programFolder).filePath(QStringLiteral("AppData/") + QLatin1String(kViewStyles[number].sheet));
    return true;
}

QString Manager::ViewStyleSheetPath() const
{
    const qint32 number =
        GlobalModule::gOptions ? GlobalModule::gOptions->Long(QStringLiteral("ViewStyleNumber"), 0) : 0;
    QString name, path;
    // A stored number such as 9 has no style, so style 0 is taken and the path ends in
    // ViewStandardCool1.css.
    if (!GetViewStyle(number, name, path))
        GetViewStyle(0, name, path);
    return path;
}
