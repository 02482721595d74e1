/*
 * Runs source text and calls functions for one module, on the engine of the generation it was made
 * with. AddCode records the top-level names the scanner finds, FindProcedure resolves only those
 * names to callables, and Run invokes one through the generation's guarded run function. Global
 * code goes straight to the engine; a named module's code goes through the generator in m_level,
 * which EnsureLevel replaces once a run has broken it.
 */
#include "platform/script/ScriptModule.h"

#include "platform/script/JsDeclarationScanner.h"
#include "platform/script/ScriptGeneration.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptText.h"
#include "platform/script/ScriptWatchdog.h"

namespace {

bool IsGuarded(const QJSValue& r)
{
    return r.isObject() && !r.isError() && r.property(QStringLiteral("ok")).isBool();
}

} // namespace

ScriptModule::ScriptModule(ScriptHost* host, ScriptGeneration* generation, const QString& name, bool global,
                           QJSValue level)
    : m_host(host)
    , m_gen(generation)
    , m_name(name)
    , m_global(global)
    , m_level(std::move(level))
{ }

bool ScriptModule::EnsureLevel() const
{
    if (!m_levelBroken)
        return true;
    // The interrupt flag is cleared only when the outermost run ends, so an attempt nested in a
    // stopped run can fail here; m_levelBroken then stays set for a later try.
    const QJSValue next = m_host->Call(m_level.property(QStringLiteral("spawn")), {});
    if (!next.isObject() || next.isError() || !next.property(QStringLiteral("run")).isCallable())
        return false;
    m_level = next;
    m_levelBroken = false;
    return true;
}

bool ScriptModule::AddCode(const QString& code)
{
    ScriptHost& host = *m_host;
    // On the global path only a failure reaches TakeThrown, so this reset is what leaves LastError
    // clear after a success.
    host.LastError = ScriptHost::Error();
    const QString source = ScriptText::PrepareCode(code);
    const QStringList names = JsDeclarationScanner::Scan(source);
    bool ok = false;
    if (m_global) {
        QStringList trace;
        const QJSValue r = host.Guarded([&] { return m_gen->engine->evaluate(source, QString(), 1, &trace); });
        // evaluate() hands back what was thrown like a result; the stack trace
        // tells a thrown value from a value the code ended with. A stop by the
        // time limit leaves no trace.
        ok = trace.isEmpty() && !(r.isError() && host.m_watchdog->Fired());
        if (!ok)
            host.TakeThrown(r, m_gen->describe);
    } else {
        if (!EnsureLevel()) {
            host.SetBrokenError();
            return false;
        }
        const QJSValue r = host.Call(m_level.property(QStringLiteral("run")), {QJSValue(source)});
        // Without a guarded result the generator was cut short and cannot take more code; the flag
        // makes the next use spawn a new level first.
        if (!IsGuarded(r))
            m_levelBroken = true;
        ok = host.TakeResult(r);
    }
    // A syntax error declares nothing; any other failure comes after the
    // declarations were made.
    if (ok || host.m_lastErrorName != QLatin1String("SyntaxError")) {
        for (const QString& n : names) {
            // The set keeps repeats out of the ordered list: adding a, b and then a again leaves
            // a, b.
            if (!m_declaredSet.contains(n)) {
                m_declaredSet.insert(n);
                m_declared.append(n);
            }
        }
    }
    return ok;
}

std::optional<Procedure> ScriptModule::FindProcedure(const QString& name) const
{
    if (!m_declaredSet.contains(name))
        return std::nullopt;
    QJSValue fn;
    if (m_global) {
        // A function declared by global code is a property of the global object, so no script has
        // to run to find it.
        fn = m_gen->engine->globalObject().property(name);
    } else {
        if (!EnsureLevel())
            return std::nullopt;
        // The name is an identifier the scanner found, so evaluating it only
        // looks it up, in this module's scope first.
        const QJSValue r = m_host->Call(m_level.property(QStringLiteral("run")), {QJSValue(name)});
        if (!IsGuarded(r)) {
            m_levelBroken = true;
            return std::nullopt;
        }
        if (r.property(QStringLiteral("ok")).toBool())
            fn = r.property(QStringLiteral("v"));
    }
    // Later code may have assigned a non-function to a declared name.
    if (!fn.isCallable())
        return std::nullopt;
    // The length stops before the first default or rest parameter: function f(a, b = 1) gives 1.
    return Procedure{name, fn.property(QStringLiteral("length")).toInt(), fn};
}

QList<Procedure> ScriptModule::Procedures() const
{
    QList<Procedure> list;
    for (const QString& n : m_declared) {
        if (std::optional<Procedure> p = FindProcedure(n))
            list.append(*p);
    }
    return list;
}

bool ScriptModule::Run(const Procedure& procedure, const QJSValueList& args)
{
    ScriptHost& host = *m_host;
    host.LastError = ScriptHost::Error();
    // Cleared first, so a failed run does not leave the previous run's value in Result.
    m_result = QJSValue();
    host.ReserveHeap(*m_gen);
    QJSValue array = m_gen->engine->newArray(uint(args.size()));
    for (int i = 0; i < args.size(); ++i)
        array.setProperty(quint32(i), args[i]);
    const QJSValue r = host.Call(m_gen->run, {procedure.fn, array});
    if (!host.TakeResult(r))
        return false;
    m_result = r.property(QStringLiteral("v"));
    return true;
}
