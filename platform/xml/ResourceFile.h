#pragma once

#include "platform/fs/RegularFile.h"

namespace qrx::xml {

// A file read on a document's behalf (an external DTD or entity, a style sheet and what it
// imports, a document() target, an XML catalog, a script) is opened as every other file the
// editor reads by name.
using ResourceFile = ::RegularFile;

} // namespace qrx::xml
