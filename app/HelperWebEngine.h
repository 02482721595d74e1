#pragma once

#include "helperapi/QuorixHelperApi.h"

// The web engine the editor lends libQuorixHelper.so: its HTML dialog and the
// character set of the browser control's page, from the editor's own copy of
// the engine layer (the library carries none).
class HelperWebEngine
{
public:
    static const QrxHelperWebEngine* Functions();
};
