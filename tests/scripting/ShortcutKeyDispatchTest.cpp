#include "scripting/ShortcutKeyDispatch.h"

#include "platform/xml/DomDocument.h"

#include "QtPrinters.h"
#include "RecordingShortcutScripts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qrx::xml::DomDocument;

// A dispatch with a recording registry and a main window whose active child
// is a document view or not, recording panel 2 of its status bar.
struct Fixture
{
    RecordingShortcutScripts scripts;
    bool inView = true;
    QStringList panel;
    std::unique_ptr<ShortcutKeyDispatch> keys;

    explicit Fixture(const QString& bindings)
    {
        ShortcutKeyDispatch::Window window;
        window.isDocumentViewActive = [this] { return inView; };
        window.setKeySequenceText = [this](const QString& text) { panel << text; };
        keys = std::make_unique<ShortcutKeyDispatch>(&scripts, window);
        DomDocument doc = DomDocument::create();
        doc.loadXML(QStringLiteral("<keyboard>") + bindings + QStringLiteral("</keyboard>"));
        keys->LoadKeyboardSettings(doc);
    }
    int Press(int code, int modifiers = 0)
    {
        return keys->DispatchShortcutKey(code, modifiers & 1, modifiers & 2, modifiers & 4);
    }
};

QString Binding(const char* window, const char* key, const char* job)
{
    return QStringLiteral("<shortcutkey window='%1' key='%2' package='p' job='%3'/>")
        .arg(QLatin1String(window), QLatin1String(key), QLatin1String(job));
}

constexpr int Ctrl = 2;
constexpr int K = 75, C = 67, X = 88, D = 68;
constexpr int CtrlKey = 17, Digit1 = 49, Tab = 9;

// Every transition of the pending sequence: the result, the jobs run, what
// panel 2 shows and what stays pending, key by key.
TEST(ShortcutKeyDispatch, StateTable)
{
    struct Step
    {
        int code;
        int modifiers;
        int result;
        const char* panel;   // the last text panel 2 was given
        const char* pending; // index string afterwards
    };
    struct Case
    {
        const char* name;
        QList<Step> steps;
        QStringList runs;
    };
    const QString bindings = Binding("g", "2,75,2,67", "kc") + Binding("g", "0,46", "del");
    const Case cases[] = {
        {"empty, key not definable", {{Digit1, 0, 3, "", ""}}, {}},
        {"empty, prefix", {{K, Ctrl, 1, "Ctrl+K", "^K"}}, {}},
        {"empty, binding", {{46, 0, 2, "", ""}}, {"run p.del"}},
        {"empty, nothing", {{X, 0, 3, "", ""}}, {}},
        {"pending, modifier alone, digit and Tab",
         {{K, Ctrl, 1, "Ctrl+K", "^K"},
          {CtrlKey, Ctrl, 3, "", "^K"},
          {Digit1, 0, 3, "", "^K"},
          {Tab, Ctrl, 3, "", "^K"},
          {C, Ctrl, 2, "", ""}},
         {"run p.kc"}},
        {"pending, extended to nothing, then afresh",
         {{K, Ctrl, 1, "Ctrl+K", "^K"}, {X, 0, 3, "", ""}, {K, Ctrl, 1, "Ctrl+K", "^K"}},
         {}},
        {"pending, extended to a binding", {{K, Ctrl, 1, "Ctrl+K", "^K"}, {C, Ctrl, 2, "", ""}}, {"run p.kc"}},
    };
    for (const Case& c : cases) {
        Fixture f(bindings);
        for (const Step& s : c.steps) {
            EXPECT_EQ(f.Press(s.code, s.modifiers), s.result) << c.name << " key " << s.code;
            ASSERT_FALSE(f.panel.isEmpty()) << c.name;
            EXPECT_EQ(f.panel.last(), QLatin1String(s.panel)) << c.name << " key " << s.code;
            EXPECT_EQ(f.keys->Pending().IndexString(), QLatin1String(s.pending)) << c.name << " key " << s.code;
        }
        EXPECT_EQ(f.scripts.calls, c.runs) << c.name;
    }
}

// A single key that no binding takes is offered to the window's own keys
// (Ctrl+F there); a binding of the same key wins, and a key that breaks off
// a pending sequence only ends it.
TEST(ShortcutKeyDispatch, UnboundKeysGoToTheWindowsOwnKeys)
{
    constexpr int F = 70;
    struct Case
    {
        const char* name;
        QString bindings;
        QList<QPair<int, int>> keys; // code, modifiers
        int result;                  // of the last key
        QStringList offered;
        QStringList runs;
    };
    const QString kc = Binding("g", "2,75,2,67", "kc");
    const Case cases[] = {
        {"taken by the window", kc, {{F, Ctrl}}, 2, {"70+2"}, {}},
        {"offered, not taken", kc, {{X, 0}}, 3, {"88+0"}, {}},
        {"bound: the job wins", kc + Binding("g", "2,70", "find"), {{F, Ctrl}}, 2, {}, {"run p.find"}},
        {"breaks off a sequence", kc, {{K, Ctrl}, {F, Ctrl}}, 3, {}, {}},
        {"after a broken sequence, afresh", kc, {{K, Ctrl}, {X, 0}, {F, Ctrl}}, 2, {"70+2"}, {}},
        {"not definable", kc, {{Digit1, 0}}, 3, {}, {}},
    };
    for (const Case& c : cases) {
        Fixture f(c.bindings);
        QStringList offered;
        ShortcutKeyDispatch::Window window;
        window.isDocumentViewActive = [] { return true; };
        window.unboundKey = [&](int code, bool shift, bool ctrl, bool alt) {
            offered << QStringLiteral("%1+%2").arg(code).arg(int(shift) | int(ctrl) << 1 | int(alt) << 2);
            return code == F && ctrl && !shift && !alt;
        };
        f.keys->SetWindow(window);
        int result = 0;
        for (const auto& [code, modifiers] : c.keys)
            result = f.Press(code, modifiers);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(offered, c.offered) << c.name;
        EXPECT_EQ(f.scripts.calls, c.runs) << c.name;
        EXPECT_EQ(f.keys->Pending().Count(), 0) << c.name;
    }
}

// Pending prefixes extend to longer prefixes; the document-view kind is
// looked up first, the general kind after it, at each key for the window
// active then.
TEST(ShortcutKeyDispatch, WindowKindsAndLongerPrefixes)
{
    Fixture f(Binding("g", "2,75", "gk") + Binding("d", "2,75", "dk") + Binding("g", "2,75,2,67,0,88", "three")
              + Binding("d", "2,68,2,67", "dprefix") + Binding("g", "2,68", "gd"));
    EXPECT_EQ(f.Press(K, Ctrl), 2);
    f.inView = false;
    EXPECT_EQ(f.Press(K, Ctrl), 2);
    EXPECT_EQ(f.scripts.calls, (QStringList{"run p.dk", "run p.gk"}));

    // A document-view prefix shadows the general binding of the same keys.
    f.inView = true;
    EXPECT_EQ(f.Press(D, Ctrl), 1);
    f.inView = false;
    EXPECT_EQ(f.Press(X, 0), 3) << "looked up for the window active at the press";
    EXPECT_EQ(f.Press(D, Ctrl), 2);
    EXPECT_EQ(f.scripts.calls.last(), QStringLiteral("run p.gd"));

    // The longer binding under a bound Ctrl+K cannot be reached.
    EXPECT_EQ(f.Press(K, Ctrl), 2);
    EXPECT_EQ(f.Press(C, Ctrl), 3);
}

TEST(ShortcutKeyDispatch, ThreeKeysAndAnEmptyTable)
{
    Fixture f(Binding("d", "2,75,2,67,0,88", "three"));
    EXPECT_EQ(f.Press(K, Ctrl), 1);
    EXPECT_EQ(f.Press(C, Ctrl), 1);
    EXPECT_EQ(f.panel.last(), QStringLiteral("Ctrl+K,Ctrl+C"));
    EXPECT_EQ(f.Press(X, 0), 2);
    EXPECT_EQ(f.scripts.calls, QStringList{"run p.three"});

    Fixture empty{QString()};
    for (int code : {K, 46, 113, 13})
        EXPECT_EQ(empty.Press(code, Ctrl), 3) << code;
    EXPECT_EQ(empty.keys->Pending().Count(), 0);
}

// A binding whose package is not loaded still matches; the registry reports
// it, and the sequence is done with.
TEST(ShortcutKeyDispatch, BindingsOfMissingPackagesStillMatch)
{
    Fixture f(QStringLiteral("<shortcutkey window='g' key='0,113' package='pGone' job='j'/>"));
    EXPECT_EQ(f.Press(113), 2);
    EXPECT_EQ(f.scripts.calls, QStringList{"run pGone.j"});
}

// A job that changes the table, or takes the main window away, while its key
// is being dispatched: the dispatch reads nothing of the old entry after the
// job and clears the pending sequence; the next key finds the new table.
TEST(ShortcutKeyDispatch, JobsThatChangeTheTableOrTheWindow)
{
    Fixture f(Binding("g", "2,75,2,67", "kc") + Binding("g", "0,46", "del"));
    f.scripts.onRun = [&](const QString&, const QString& job) {
        if (job == QLatin1String("kc")) {
            f.keys->ShortcutKeyTable().Clear();
            DomDocument doc = DomDocument::create();
            doc.loadXML(QStringLiteral("<keyboard>") + Binding("g", "0,88", "x") + QStringLiteral("</keyboard>"));
            f.keys->LoadKeyboardSettings(doc);
        } else {
            // The window went: no view, no status bar.
            f.keys->SetWindow({});
        }
    };
    EXPECT_EQ(f.Press(K, Ctrl), 1);
    EXPECT_EQ(f.Press(C, Ctrl), 2);
    EXPECT_EQ(f.keys->Pending().Count(), 0);
    EXPECT_EQ(f.Press(X, 0), 2);
    EXPECT_EQ(f.scripts.calls, (QStringList{"run p.kc", "run p.x"}));

    Fixture g(Binding("g", "0,46", "del"));
    g.scripts.onRun = [&](const QString&, const QString&) { g.keys->SetWindow({}); };
    EXPECT_EQ(g.Press(46), 2);
    EXPECT_EQ(g.Press(46), 2);
}

} // namespace
