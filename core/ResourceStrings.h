#pragma once

#include "core/UiTextNames.h"

#include <QList>
#include <QPair>
#include <QString>

// The editor's built-in text tables, one per language, compiled into the
// program and keyed by text number. The table of the user's interface
// language is used; a number that table lacks comes from the English one.
class ResourceStrings
{
public:
    // The language whose table answers: "en", "de", "ja", "es", "ko" or "zh".
    // Chosen from the system locale's user-interface language on first use.
    static QString Language();
    // Selects a table (an unknown code selects English); empty goes back to
    // the system's choice.
    static void SetLanguage(const QString& code);
    // The table for a locale name such as "ja_JP" or "zh-Hant-TW".
    static QString LanguageForLocale(const QString& localeName);

    // The text of an id; "" and found false when no table holds it (the frame's
    // captions, whose English texts are the frame's own).
    static QString LoadResText(UiTextId id, bool* found = nullptr);
    // The number given as decimal text (a control's tag); false when it is no
    // number or unknown.
    static bool LoadResTextByKey(const QString& key, QString& text);
    // The text with each (placeholder, replacement) pair replaced everywhere,
    // pairs in list order; "" when no table holds the id.
    static QString LoadResTextReplace(UiTextId id, const QList<QPair<QString, QString>>& pairs);
};
