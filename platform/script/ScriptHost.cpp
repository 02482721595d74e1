#include "platform/script/ScriptHost.h"

#include "platform/script/ScriptDomFactory.h"
#include "platform/script/ScriptGeneration.h"
#include "platform/script/ScriptHostCall.h"
#include "platform/script/ScriptWatchdog.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTimer>

#include <algorithm>

const QString ScriptHost::GlobalModuleName = QStringLiteral("Global");

namespace {

// Set up once per engine. Error objects get "description" as an alias of
// "message", as scripts written for the old engine read it. "run" calls a
// function and returns {ok, v} or {ok: false, e, d}: a plain call would hand a
// thrown non-Error value ("throw 'text'") back like a normal result. "module"
// makes the persistent scope of a named module from the source of one level.
const char* const kSupport = R"JS(
(function (levelSource) {
    Object.defineProperty(Error.prototype, "description", {
        get: function () { return this.message; },
        set: function (v) { this.message = v; },
        configurable: true
    });
    function describe(x) {
        var d, line = 0, number = 0, name = "";
        try {
            if (x !== null && (typeof x === "object" || typeof x === "function")) {
                if (x instanceof Error) {
                    name = String(x.name);
                    d = (name && name !== "Error") ? name + ": " + x.message : String(x.message);
                } else if (x.message !== undefined) {
                    d = String(x.message);
                } else if (x.description !== undefined) {
                    d = String(x.description);
                } else {
                    d = String(x);
                }
                if (typeof x.lineNumber === "number") line = x.lineNumber;
                if (typeof x.number === "number") number = x.number;
            } else {
                d = String(x);
            }
        } catch (e) {
            d = "Exception thrown and not caught";
        }
        return [d, line, number, name];
    }
    function run(f, a) {
        try { return { ok: true, v: f.apply(null, a) }; }
        catch (x) { return { ok: false, e: x, d: describe(x) }; }
    }
    var module = (function (__qrxLevel, __qrxDescribe) {
        return function () { return eval(__qrxLevel); };
    })(levelSource, describe);
    // A host object as scripts see it: its methods fetched once (the engine
    // makes a new function object each time a method is read from the
    // object itself, which made every member call cost a collection's share),
    // its properties read and written through.
    function expose(target, methods, properties) {
        var o = {};
        methods.forEach(function (m) { o[m] = target[m]; });
        properties.forEach(function (p) {
            Object.defineProperty(o, p, {
                get: function () { return target[p]; },
                set: function (v) { target[p] = v; },
                enumerable: true
            });
        });
        return o;
    }
    return { run: run, describe: describe, module: module, expose: expose };
})
)JS";

// One level of a named module's scope: a sloppy-mode generator that
// direct-evals each piece of code it receives, so that declarations land in
// its activation, which stays alive between pieces. Its first value is a
// function that makes a new level inside this one's scope: when a run that
// cannot be caught (the time limit) kills the generator, the next level still
// sees every declaration made so far.
const char* const kLevel = R"JS(
(function () {
    var __qrxG = (function* () {
        var __qrxIn, __qrxOut = function () { return eval(__qrxLevel); };
        while (true) {
            __qrxIn = yield __qrxOut;
            try { __qrxOut = { ok: true, v: eval(__qrxIn) }; }
            catch (__qrxX) { __qrxOut = { ok: false, e: __qrxX, d: __qrxDescribe(__qrxX) }; }
        }
    })();
    var __qrxSpawn = __qrxG.next().value;
    return { run: function (src) { return __qrxG.next(src).value; }, spawn: __qrxSpawn };
})()
)JS";

// Keeps one small object alive every few kilobytes over the first megabytes
// of a new engine's heap. The engine's collector hands a chunk of its heap
// back to the system once nothing in it is alive, and the next allocation
// faults fresh pages in again: a script that makes many short-lived values
// (each DOM wrapper, each string a member returns) paid that on every
// collection, a microsecond or more per value. With every early chunk
// holding a live object, the collector reuses their free slots instead.
const char* const kHeapReserve = R"JS(
(function () {
    var kept = [];
    for (var i = 0; i < 40000; ++i) {
        var o = { slot: i };
        if ((i & 63) === 0) kept.push(o);
    }
    return kept;
})()
)JS";

// Codes for the kinds of error, as the old engine numbered them.
int ErrorNumber(const QString& name)
{
    if (name == QLatin1String("SyntaxError"))
        return int(0x800A03EAu);
    if (name == QLatin1String("ReferenceError"))
        return int(0x800A1391u);
    if (name == QLatin1String("TypeError"))
        return int(0x800A01B6u);
    if (name == QLatin1String("RangeError"))
        return int(0x800A001Cu);
    return int(0x800A139Eu); // exception thrown and not caught
}

bool IsGuardedResult(const QJSValue& r)
{
    return r.isObject() && !r.isError() && r.property(QStringLiteral("ok")).isBool();
}

} // namespace

ScriptHost::ScriptHost()
    : m_watchdog(std::make_unique<ScriptWatchdog>([this] { InterruptAll(); }))
    , m_context(std::make_unique<QObject>())
{
    m_current = MakeGeneration();
}

ScriptHost::~ScriptHost()
{
    // The watchdog's thread must be gone before the engines it interrupts.
    m_watchdog.reset();
    m_context.reset();
    m_retired.clear();
    m_current.reset();
}

std::unique_ptr<ScriptGeneration> ScriptHost::MakeGeneration()
{
    auto g = std::make_unique<ScriptGeneration>();
    g->engine = std::make_unique<QJSEngine>();
    g->dom = new ScriptDomFactory(g->engine.get());
    const QJSValue setup = g->engine->evaluate(QString::fromUtf8(kSupport));
    if (setup.isCallable()) {
        const QJSValue support = setup.call({QJSValue(QString::fromUtf8(kLevel))});
        if (support.isObject() && !support.isError()) {
            g->run = support.property(QStringLiteral("run"));
            g->describe = support.property(QStringLiteral("describe"));
            g->module = support.property(QStringLiteral("module"));
            g->expose = support.property(QStringLiteral("expose"));
        }
    }
    std::lock_guard lock(m_enginesMutex);
    m_liveEngines.push_back(g->engine.get());
    return g;
}

bool ScriptHost::Ready() const
{
    return m_current && m_current->run.isCallable() && m_current->module.isCallable();
}

void ScriptHost::InterruptAll()
{
    std::lock_guard lock(m_enginesMutex);
    for (QJSEngine* e : m_liveEngines)
        e->setInterrupted(true);
}

void ScriptHost::Reset()
{
    std::unique_ptr<ScriptGeneration> fresh = MakeGeneration();
    std::unique_ptr<ScriptGeneration> old = std::move(m_current);
    m_current = std::move(fresh);
    if (!old)
        return;
    if (m_depth > 0) {
        m_retired.push_back(std::move(old));
        return;
    }
    {
        std::lock_guard lock(m_enginesMutex);
        std::erase(m_liveEngines, old->engine.get());
    }
    old.reset();
}

void ScriptHost::AddObject(const QString& name, QObject* object)
{
    if (!m_current || !object)
        return;
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    QJSEngine* e = m_current->engine.get();
    // The object's own public slots and invokable methods (not QObject's,
    // such as deleteLater), and every property.
    const QMetaObject* meta = object->metaObject();
    QStringList methods, properties;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.access() == QMetaMethod::Public
            && (m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method)) {
            const QString n = QString::fromLatin1(m.name());
            if (!methods.contains(n))
                methods << n;
        }
    }
    for (int i = 0; i < meta->propertyCount(); ++i)
        properties << QString::fromLatin1(meta->property(i).name());
    const QJSValue exposed =
        m_current->expose.call({e->newQObject(object), e->toScriptValue(methods), e->toScriptValue(properties)});
    e->globalObject().setProperty(name, exposed.isObject() ? exposed : e->newQObject(object));
}

ScriptModule* ScriptHost::Module(const QString& name, bool create)
{
    if (!m_current)
        return nullptr;
    const bool global = name.isEmpty() || name == GlobalModuleName;
    const QString key = global ? GlobalModuleName : name;
    for (const auto& m : m_current->modules) {
        if (m->Name() == key)
            return m.get();
    }
    if (!create && !global)
        return nullptr;
    QJSValue level;
    if (!global) {
        if (!m_current->module.isCallable())
            return nullptr;
        level = Call(m_current->module, {});
        if (!level.isObject() || level.isError())
            return nullptr;
    }
    m_current->modules.push_back(
        std::unique_ptr<ScriptModule>(new ScriptModule(this, m_current.get(), key, global, level)));
    return m_current->modules.back().get();
}

void ScriptHost::SetTimeout(int milliseconds)
{
    m_watchdog->SetLimit(std::chrono::milliseconds(milliseconds));
}

int ScriptHost::Timeout() const
{
    return int(m_watchdog->Limit().count());
}

bool ScriptHost::Running() const
{
    return m_depth > 0;
}

QJSValue ScriptHost::NodeValue(const qrx::xml::DomNode& node)
{
    if (!m_current)
        return QJSValue(QJSValue::NullValue);
    return m_current->dom->Wrap(node);
}

void ScriptHost::ReserveHeap(ScriptGeneration& generation)
{
    // Once per engine, before its first procedure: making the reserve takes
    // a few milliseconds, which resets and code loading need not pay.
    if (generation.heapReserve.isUndefined() && generation.engine)
        generation.heapReserve = generation.engine->evaluate(QString::fromUtf8(kHeapReserve));
}

void ScriptHost::BeginRun()
{
    ++m_depth;
    // Host members called by this run throw their errors into its engine.
    ScriptHostCall::Frames().push_back(m_current ? m_current->engine.get() : nullptr);
    m_watchdog->RunStarted();
}

void ScriptHost::EndRun()
{
    m_watchdog->RunEnded();
    ScriptHostCall::Frames().pop_back();
    if (--m_depth > 0)
        return;
    if (m_current && m_current->dom)
        m_current->dom->ForgetCursors();
    // An interrupt belongs to the run it stopped; the engines go on.
    {
        std::lock_guard lock(m_enginesMutex);
        for (QJSEngine* e : m_liveEngines)
            e->setInterrupted(false);
    }
    // Engines replaced during the run go once the caller that started it has
    // taken its results: at the next turn of the event loop.
    if (!m_retired.empty())
        QTimer::singleShot(0, m_context.get(), [this] { DisposeRetired(); });
}

void ScriptHost::DisposeRetired()
{
    if (m_depth > 0)
        return;
    {
        std::lock_guard lock(m_enginesMutex);
        for (const auto& g : m_retired)
            std::erase(m_liveEngines, g->engine.get());
    }
    m_retired.clear();
}

bool ScriptHost::TakeResult(const QJSValue& result)
{
    LastError = Error();
    m_lastErrorName.clear();
    if (IsGuardedResult(result)) {
        if (result.property(QStringLiteral("ok")).toBool())
            return true;
        SetDescribed(result.property(QStringLiteral("d")));
        return false;
    }
    SetCutShortError(result);
    return false;
}

void ScriptHost::TakeThrown(const QJSValue& thrown, const QJSValue& describe)
{
    LastError = Error();
    m_lastErrorName.clear();
    if (m_watchdog->Fired()) {
        SetCutShortError(thrown);
        return;
    }
    const QJSValue d = Call(describe, {thrown});
    if (d.isArray())
        SetDescribed(d);
    else
        SetCutShortError(thrown);
}

void ScriptHost::SetDescribed(const QJSValue& d)
{
    LastError.set = true;
    LastError.description = d.property(0).toString();
    LastError.line = d.property(1).toInt();
    LastError.number = d.property(2).toInt();
    m_lastErrorName = d.property(3).toString();
    if (LastError.number == 0)
        LastError.number = ErrorNumber(m_lastErrorName);
}

void ScriptHost::SetCutShortError(const QJSValue& value)
{
    LastError = Error();
    LastError.set = true;
    // The time limit, which scripts cannot catch.
    if (m_watchdog->Fired()) {
        LastError.description =
            QStringLiteral("The script ran longer than %1 seconds and was stopped.").arg(double(Timeout()) / 1000.0);
        LastError.number = ErrorNumber(QString());
        return;
    }
    if (value.isError()) {
        m_lastErrorName = value.property(QStringLiteral("name")).toString();
        const QString message = value.property(QStringLiteral("message")).toString();
        LastError.description = m_lastErrorName.isEmpty() || m_lastErrorName == QLatin1String("Error")
                                    ? message
                                    : m_lastErrorName + QStringLiteral(": ") + message;
        LastError.line = value.property(QStringLiteral("lineNumber")).toInt();
    } else {
        LastError.description = value.toString();
    }
    LastError.number = ErrorNumber(m_lastErrorName);
}

void ScriptHost::SetBrokenError()
{
    LastError = Error();
    LastError.set = true;
    LastError.description =
        QStringLiteral("The module cannot run code while the script that stopped it is still running.");
    LastError.number = ErrorNumber(QString());
}
