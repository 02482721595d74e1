#include "helperlib/Export.h"
