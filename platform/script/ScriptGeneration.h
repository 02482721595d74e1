#pragma once

#include "platform/script/ScriptDomFactory.h"
#include "platform/script/ScriptModule.h"

#include <QJSEngine>
#include <QJSValue>

#include <memory>
#include <vector>

// One engine of a script host with what lives in it: the support functions,
// the DOM wrappers' factory and the modules. A reset replaces all of it.
struct ScriptGeneration
{
    std::unique_ptr<QJSEngine> engine;
    QJSValue run, describe, module, expose;
    // Objects spread over the first chunks of the engine's heap; see
    // ScriptHost::ReserveHeap. Undefined until the first procedure runs.
    QJSValue heapReserve;
    ScriptDomFactory* dom = nullptr; // a child of the engine
    std::vector<std::unique_ptr<ScriptModule>> modules;

    ~ScriptGeneration()
    {
        modules.clear();
        if (dom)
            dom->ReleaseValues();
        run = describe = module = expose = heapReserve = QJSValue();
        engine.reset();
    }
};
