/*
 * Exercises a script host by loading JavaScript text into modules, running procedures by name and
 * comparing the returned text or the host's LastError with what is expected. Most tests go through
 * one path: Add loads a piece of code, Call finds and runs a procedure and turns the outcome into
 * a single string, so results and failures compare alike. HostObject is the C++ side that scripts
 * reach under the name qrx, and its callback lets a test re-enter the host while a script is still
 * running. The last tests set a short timeout and check which time counts towards it.
 */
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptHostCall.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>

namespace {

// A host object as the editor adds one: members scripts call, one of which
// takes host time, one of which resets the engine under the running script.
class HostObject : public QObject
{
    Q_OBJECT
public:
    // Run by reset() in the middle of a script's call, so a test can reset the host or start
    // another procedure from there. May stay empty.
    std::function<void()> onReset;
    // Kept in the C++ object, not in the engine, so the count carries on across a host reset.
    int calls = 0;

public slots:
    int twice(int n) { return 2 * n; }
    QString echo(const QString& s) { return s; }
    bool negate(bool b) { return !b; }
    void wait(int ms)
    {
        // Must live until the sleep is over: this scope is what keeps the wait out of the script's
        // running time.
        ScriptHostCall call;
        QThread::msleep(ulong(ms));
    }
    void reset()
    {
        // Calling an empty std::function throws, so a test that sets no callback needs this check.
        if (onReset)
            onReset();
    }
    int count() { return ++calls; }
};

class ScriptHostTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so modules, added objects and the timeout
    // never carry over. A HostObject on a test's stack is destroyed before this host is.
    ScriptHost host;

    // Creates the module when it is missing; Call looks modules up without creating them, so an
    // unknown name shows as "no module".
    ScriptModule* Module(const QString& name) { return host.Module(name, true); }

    void Add(const QString& module, const QString& code)
    {
        // ASSERT_TRUE needs a void function and returns only from this helper; after a failed load
        // the calling test still goes on.
        ASSERT_TRUE(Module(module)->AddCode(code)) << host.LastError.description.toStdString();
    }

    // Runs a procedure of a module; the value it returned as text, or "!" and
    // the error.
    QString Call(const QString& module, const QString& procedure, const QJSValueList& args = {})
    {
        ScriptModule* m = host.Module(module, false);
        if (!m)
            return QStringLiteral("no module");
        const std::optional<Procedure> p = m->FindProcedure(procedure);
        if (!p)
            return QStringLiteral("not loaded");
        if (!m->Run(*p, args))
            return QStringLiteral("!") + host.LastError.description;
        // The host may have been reset during the run, as one test does, so the module and its
        // result have to outlive that reset until they are read here.
        return m->Result().toString();
    }
};

TEST_F(ScriptHostTest, ModulesKeepTheirOwnScopesAndSeeGlobal)
{
    // The empty name and "Global" are the same module: code is added under both names below and
    // called through either.
    Add(QStringLiteral(""), QStringLiteral("function g() { return 'G'; }\nvar shared = 7;"));
    Add(QStringLiteral("A"), QStringLiteral("var x = 1;\nfunction run() { return 'A' + x; }"));
    Add(QStringLiteral("B"), QStringLiteral("function run() { return 'B'; }"));
    // A later piece of A sees the earlier piece's function and variable.
    Add(QStringLiteral("A"), QStringLiteral("x = 2;\nfunction twice() { return run() + run(); }\n"
                                            "function useGlobal() { return g() + shared; }"));
    // typeof on an unknown name gives "undefined" instead of throwing, so a probe that sees
    // neither function returns that word twice.
    Add(QStringLiteral("Global"), QStringLiteral("function probe() { return typeof twice + typeof run; }"));

    // The second piece of A set x to 2 while loading, before any call, so run gives 'A' + 2 =
    // "A2", twice doubles it to "A2A2", and useGlobal joins 'G' and 7 to "G7".
    const struct
    {
        const char* module;
        const char* procedure;
        const char* expected;
    } cases[] = {
        {"A", "run", "A2"},
        {"B", "run", "B"},
        {"A", "twice", "A2A2"},
        {"A", "useGlobal", "G7"},
        {"", "probe", "undefinedundefined"}, // Global does not see module functions
        {"Global", "g", "G"},
        {"B", "twice", "not loaded"},
        {"A", "g", "not loaded"}, // a Global function is not A's procedure
        {"A", "parseInt", "not loaded"},
        {"", "parseInt", "not loaded"}, // nor is a built-in
        {"C", "run", "no module"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + "." + c.procedure);
        EXPECT_EQ(Call(QString::fromLatin1(c.module), QString::fromLatin1(c.procedure)),
                  QString::fromLatin1(c.expected));
    }
}

TEST_F(ScriptHostTest, ModuleNames)
{
    // This lookup must not create X as a side effect, or the later checks would prove nothing.
    EXPECT_EQ(host.Module(QStringLiteral("X"), false), nullptr);
    // The global module is there from the start, even when the caller asks not to create it.
    ScriptModule* global = host.Module(QString(), false);
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(global->IsGlobal());
    EXPECT_EQ(host.Module(QStringLiteral("Global"), false), global);
    ScriptModule* x = host.Module(QStringLiteral("X"), true);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(host.Module(QStringLiteral("X"), false), x);
    EXPECT_EQ(host.Module(QStringLiteral("x"), false), nullptr) << "module names compare exactly";
}

TEST_F(ScriptHostTest, ProceduresAreTopLevelDeclarationsWithTheirArgumentCounts)
{
    for (const QString& module : {QStringLiteral(""), QStringLiteral("M")}) {
        SCOPED_TRACE(module.toStdString());
        ScriptHost fresh;
        ScriptModule* m = fresh.Module(module, true);
        // Only none, two and gen count here. The rest are decoys: a nested function, a function
        // expression, a function in a block, and the word "function" inside a string, a template,
        // a comment and a regular expression.
        ASSERT_TRUE(m->AddCode(
            QStringLiteral("function none() {}\n"
                           "function two(a, b) { function inner(c) {} }\n"
                           "var held = function (p) {};\n"
                           "if (true) { function inBlock(q) {} }\n"
                           "var s = 'function inString(', t = `function inTemplate(${1}`; // function inComment(\n"
                           "var re = /function inRegex(/;\n"
                           "function* gen(x, y, z) {}\n"
                           "function two(a, b, c) {}\n"))) // a later declaration replaces the earlier one
            << fresh.LastError.description.toStdString();
        // A second load adds to the list and does not replace it.
        ASSERT_TRUE(m->AddCode(QStringLiteral("function later(a) {}")));
        QStringList got;
        for (const Procedure& p : m->Procedures())
            got << p.name + QLatin1Char('/') + QString::number(p.numArgs);
        // A redeclared procedure keeps its first place but takes the new argument count: two is
        // declared again after gen, yet is listed before it, with 3 arguments instead of 2.
        EXPECT_EQ(got, QStringList({"none/0", "two/3", "gen/3", "later/1"}));
        EXPECT_FALSE(m->FindProcedure(QStringLiteral("held")));
        EXPECT_FALSE(m->FindProcedure(QStringLiteral("inner")));
    }
}

TEST_F(ScriptHostTest, ErrorsGiveDescriptionAndLineInTheirCode)
{
    const struct
    {
        const char* what;
        const char* code;      // added to the module
        const char* procedure; // then run, when given
        const char* description;
        // Counted from 1 within the added piece; 0 means the line is not checked for that case.
        int line;
    } cases[] = {
        {"syntax", "var a = 1;\n\nvar = ;", nullptr, "SyntaxError: Expected token `identifier'", 3},
        {"top-level reference", "var a = 1;\nnope();", nullptr, "ReferenceError: nope is not defined", 2},
        {"in a procedure", "function f() {\n  var a = 1;\n  return a.b.c;\n}", "f",
         "TypeError: Cannot read property 'c' of undefined", 3},
        {"Error object", "function f() {\n  throw new Error('boom');\n}", "f", "boom", 2},
        {"text thrown", "function f() { throw 'text'; }", "f", "text", 0},
        {"number thrown", "function f() { throw 42; }", "f", "42", 0},
        {"undefined thrown", "function f() { throw undefined; }", "f", "undefined", 0},
        {"object with message", "function f() { throw { message: 'm', number: 5 }; }", "f", "m", 0},
        {"endless recursion", "function f() { return f() + 1; }", "f", "RangeError: Maximum call stack size exceeded.",
         0},
    };
    // The expected lines are the same for the global and a named module, so however the host loads
    // the code, it must not shift line numbers.
    for (const char* module : {"", "M"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(module) + ": " + c.what);
            ScriptHost h;
            ScriptModule* m = h.Module(QString::fromLatin1(module), true);
            const bool added = m->AddCode(QString::fromUtf8(c.code));
            // With a procedure the load must succeed and the run must fail; without one the load
            // itself must fail.
            if (c.procedure) {
                ASSERT_TRUE(added) << h.LastError.description.toStdString();
                const std::optional<Procedure> p = m->FindProcedure(QString::fromLatin1(c.procedure));
                ASSERT_TRUE(p);
                EXPECT_FALSE(m->Run(*p, {}));
            } else {
                EXPECT_FALSE(added);
            }
            EXPECT_TRUE(h.LastError.set);
            EXPECT_EQ(h.LastError.description, QString::fromUtf8(c.description));
            if (c.line) {
                EXPECT_EQ(h.LastError.line, c.line);
            }
            // A number is set even when the script threw a plain value that carries none.
            EXPECT_NE(h.LastError.number, 0);
            // The engine goes on after any of these.
            ASSERT_TRUE(m->AddCode(QStringLiteral("function fine() { return 1; }")));
            EXPECT_TRUE(m->Run(*m->FindProcedure(QStringLiteral("fine")), {}));
            // LastError describes the latest action only: a good load and run leave no trace of
            // the earlier failure.
            EXPECT_FALSE(h.LastError.set);
        }
    }
}

TEST_F(ScriptHostTest, ThrownNumberAndDescriptionAliasReachTheHost)
{
    // The first procedure sets its own number on the error. The second catches an error raised by
    // the engine itself, which must have a description equal to its message although no script
    // code put it there.
    Add(QStringLiteral("M"),
        QStringLiteral("function own() { var e = new Error('x'); e.number = -2147467259; throw e; }\n"
                       "function read() { try { null.f(); } catch (e) { return e.description === e.message; } }"));
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("own")), QStringLiteral("!x"));
    EXPECT_EQ(host.LastError.number, -2147467259);
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("read")), QStringLiteral("true"));
}

TEST_F(ScriptHostTest, ArgumentsReachTheProcedure)
{
    Add(QStringLiteral("M"), QStringLiteral("function join(a, b, c) { return a + '|' + b + '|' + c; }"));
    // Two values for three parameters: the missing one arrives as undefined, and the number 2
    // joins as text.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("join"), {QJSValue(QStringLiteral("x")), QJSValue(2)}),
              QStringLiteral("x|2|undefined"));
}

TEST_F(ScriptHostTest, CodePreparation)
{
    // A byte-order mark at the start, conditional-compilation comments and
    // sloppy-mode habits of old scripts all load.
    Add(QStringLiteral("M"),
        QString(QChar(0xFEFF))
            + QStringLiteral("/*@cc_on @*/\n"
                             "function f() { undeclared = 5; return arguments.callee === f; }\n"
                             "function platform() { return [typeof ActiveXObject, typeof Enumerator, typeof VBArray,"
                             " typeof ScriptEngine, typeof require, typeof XMLHttpRequest].join(); }"));
    // Needs sloppy mode, since strict code would throw both on the undeclared assignment and on
    // arguments.callee. This call must also come before the next check, because it is what creates
    // the variable.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("f")), QStringLiteral("true"));
    Add(QStringLiteral(""), QStringLiteral("function g() { return undeclared; }"));
    // An undeclared assignment in M lands on the global object, so the global module reads 5,
    // whereas a var in M would stay private to M.
    EXPECT_EQ(Call(QStringLiteral(""), QStringLiteral("g")), QStringLiteral("5"));
    // No shim opens file or process access.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("platform")),
              QStringLiteral("undefined,undefined,undefined,undefined,undefined,undefined"));
}

TEST_F(ScriptHostTest, AddedObjectIsNamedNotGlobalAndStaysTheCallers)
{
    auto* object = new HostObject; // parentless, as the controller's is
    // Turns null when the object is destroyed, so the deletion check below never touches a
    // dangling pointer. By default a Qt JavaScript engine takes ownership of a parentless object
    // wrapped for it, which the host has to prevent.
    QPointer<HostObject> alive(object);
    host.AddObject(QStringLiteral("qrx"), object);
    Add(QStringLiteral("M"),
        QStringLiteral("function f() { return [typeof qrx.twice, typeof twice, typeof qrx.deleteLater].join(); }\n"
                       "function named() { qrx.objectName = 'set'; return qrx.objectName; }"));
    // No script can delete it either.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("f")), QStringLiteral("function,undefined,undefined"));
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("named")), QStringLiteral("set"));
    // The script's assignment reached the real Qt property, not a copy on the script side.
    EXPECT_EQ(object->objectName(), QStringLiteral("set"));
    host.Reset();
    EXPECT_TRUE(alive) << "the engine deleted an object added to it";
    delete object;
}

TEST_F(ScriptHostTest, HostMembersConvertArgumentsAsAutomationDid)
{
    HostObject object;
    host.AddObject(QStringLiteral("qrx"), &object);
    // Arguments are converted to the parameter's type before the call: 3.7 is cut to the int 3 and
    // doubled to 6, true becomes 1 and gives 2. A missing argument is an error, hence the "!" that
    // Call puts in front.
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"qrx.twice('1')", "2"},
        {"qrx.twice(3.7)", "6"},
        {"qrx.twice(true)", "2"},
        {"qrx.echo(12)", "12"},
        {"qrx.negate(0)", "true"},
        {"qrx.twice(1, 2, 3)", "2"}, // extra arguments are ignored
        {"qrx.twice()", "!Insufficient arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // The same module serves each case; the new declaration of t replaces the previous one, so
        // Call runs the current expression.
        ScriptModule* m = host.Module(QStringLiteral("M"), true);
        ASSERT_TRUE(m->AddCode(QStringLiteral("function t() { return %1; }").arg(QString::fromLatin1(c.expression))));
        EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("t")), QString::fromUtf8(c.expected));
    }
}

TEST_F(ScriptHostTest, ResetRemovesCodeAndObjects)
{
    HostObject object;
    host.AddObject(QStringLiteral("qrx"), &object);
    Add(QStringLiteral("M"), QStringLiteral("function f() { return 1; }"));
    Add(QStringLiteral(""), QStringLiteral("function g() { return typeof qrx; }"));
    host.Reset();
    EXPECT_EQ(host.Module(QStringLiteral("M"), false), nullptr);
    // The global module survives a reset, so it is used without a null check, but its procedures
    // are gone.
    EXPECT_FALSE(host.Module(QString(), false)->FindProcedure(QStringLiteral("g")));
    // Loaded again to show that the name qrx went with the old engine, not just the function that
    // used it.
    Add(QStringLiteral(""), QStringLiteral("function g() { return typeof qrx; }"));
    EXPECT_EQ(Call(QString(), QStringLiteral("g")), QStringLiteral("undefined"));
}

TEST_F(ScriptHostTest, ResetDuringARunTakesEffectForWhatFollows)
{
    HostObject object;
    object.onReset = [&] {
        // Reset comes first so that the object and the code added next belong to the new engine,
        // while the calling script is still on the old one.
        host.Reset();
        host.AddObject(QStringLiteral("qrx"), &object);
        ASSERT_TRUE(
            host.Module(QStringLiteral("M"), true)->AddCode(QStringLiteral("function after() { return 'new'; }")));
    };
    host.AddObject(QStringLiteral("qrx"), &object);
    // The loop keeps the old engine working well past the reset before the script uses its old
    // variable and calls the host object again. The result is 'old' plus a first count of 1.
    Add(QStringLiteral("M"), QStringLiteral("var before = 'old';\n"
                                            "function f() { qrx.reset(); var s = before; for (var i = 0; i < 1000; "
                                            "++i) s += ''; return s + qrx.count(); }"));
    // The running code finishes on the engine it started on.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("f")), QStringLiteral("old1"));
    EXPECT_FALSE(host.Running());
    // What was added during the run is what is there now.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("after")), QStringLiteral("new"));
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("f")), QStringLiteral("not loaded"));
    Add(QStringLiteral("M"), QStringLiteral("function uses() { return qrx.count(); }"));
    // The second count: the first came from the old engine, and both engines call the same C++
    // object.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("uses")), QStringLiteral("2"));
}

TEST_F(ScriptHostTest, WatchdogStopsARunawayLoopAndTheEngineGoesOn)
{
    // In milliseconds; the error text expected below gives it as 0.3 seconds.
    host.SetTimeout(300);
    // In guarded, the script's own catch must not swallow the stop, or it would return 'caught'
    // and carry on.
    Add(QStringLiteral("M"),
        QStringLiteral("var kept = 'k';\nfunction spin() { while (true) {} }\n"
                       "function guarded() { try { while (true) {} } catch (e) { return 'caught'; } }\n"
                       "function fine() { return kept; }"));
    for (const char* procedure : {"spin", "guarded"}) {
        SCOPED_TRACE(procedure);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(Call(QStringLiteral("M"), QString::fromLatin1(procedure)),
                  QStringLiteral("!The script ran longer than 0.3 seconds and was stopped."));
        // A loose bound: it shows that the loop was ended, not that it ended exactly on time.
        EXPECT_LT(t.elapsed(), 5000);
        // Reading kept proves that the module's variables, and not only the engine, outlived the
        // stop.
        EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("fine")), QStringLiteral("k"));
    }
    // Top-level code of a named module: the module keeps what it had.
    EXPECT_FALSE(Module(QStringLiteral("M"))->AddCode(QStringLiteral("var lost = 1;\nwhile (true) {}")));
    EXPECT_TRUE(host.LastError.set);
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("fine")), QStringLiteral("k"));
    Add(QStringLiteral("M"), QStringLiteral("function more() { return kept + lost; }"));
    // AddCode reported failure, yet the assignment made before the loop stays in effect: 'k' + 1
    // gives "k1".
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("more")), QStringLiteral("k1"));
    // And in the global module.
    EXPECT_FALSE(host.Module(QString(), false)->AddCode(QStringLiteral("while (true) {}")));
    Add(QStringLiteral(""), QStringLiteral("function g() { return 'g'; }"));
    EXPECT_EQ(Call(QString(), QStringLiteral("g")), QStringLiteral("g"));
}

TEST_F(ScriptHostTest, TimeInHostCallsDoesNotCount)
{
    host.SetTimeout(300);
    HostObject object;
    host.AddObject(QStringLiteral("qrx"), &object);
    Add(QStringLiteral("M"),
        QStringLiteral("function slowHost() { for (var i = 0; i < 4; ++i) qrx.wait(150); return 'done'; }"));
    // Four waits of 150 ms make 600 ms, twice the limit, so the run finishes only if host time is
    // left out.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("slowHost")), QStringLiteral("done"));
    // Script code between host calls still counts, together.
    Add(QStringLiteral("M"),
        QStringLiteral("function mixed() { while (true) { for (var k = 0; k < 100000; ++k) {} qrx.wait(1); } }"));
    QElapsedTimer t;
    t.start();
    // If each host call restarted the clock, this loop would never be stopped, since its stretches
    // of script code are short. Only the leading "!" is compared.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("mixed")).left(1), QStringLiteral("!"));
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(ScriptHostTest, ScriptCodeRunFromAHostCallCounts)
{
    host.SetTimeout(300);
    HostObject object;
    // Control goes from outer through qrx.reset into this callback, which starts spin as a nested
    // run on the same host.
    object.onReset = [&] {
        // A host member that runs script code again (as the editor's commands may).
        ScriptModule* m = host.Module(QStringLiteral("M"), false);
        // The result is ignored here on purpose of the check below: the stop has to end outer as
        // well, not only the nested run.
        m->Run(*m->FindProcedure(QStringLiteral("spin")), {});
    };
    host.AddObject(QStringLiteral("qrx"), &object);
    Add(QStringLiteral("M"),
        QStringLiteral("function spin() { while (true) {} }\nfunction outer() { qrx.reset(); return 'after'; }"));
    QElapsedTimer t;
    t.start();
    // Getting "after" here would mean that the outer script went on once the nested loop had been
    // stopped.
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("outer")).left(1), QStringLiteral("!"));
    EXPECT_LT(t.elapsed(), 5000);
    // New code must load and run normally after a stop that went through two levels of script.
    Add(QStringLiteral("M"), QStringLiteral("function fine() { return 1; }"));
    EXPECT_EQ(Call(QStringLiteral("M"), QStringLiteral("fine")), QStringLiteral("1"));
}

} // namespace

#include "ScriptHostTest.moc"
