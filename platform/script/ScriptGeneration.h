#pragma once

#include "platform/script/ScriptModule.h"

#include <QJSEngine>
#include <QJSValue>

#include <memory>
#include <vector>

class ScriptDomFactory;

// One engine of a script host with what lives in it: the support functions,
// the DOM wrappers' factory and the modules. A reset replaces all of it.
struct ScriptGeneration
{
    std::unique_ptr<QJSEngine> engine;
    QJSValue run, describe, module, expose;
    ScriptDomFactory* dom = nullptr; // a child of the engine
    std::vector<std::unique_ptr<ScriptModule>> modules;

    ~ScriptGeneration()
    {
        modules.clear();
        run = describe = module = expose = QJSValue();
        engine.reset();
    }
};
