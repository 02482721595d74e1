#include "document/XmlTools.h"

#include "prolog/DoctypeRepair.h"
#include "prolog/EntityCatalog.h"

#include <QFile>

namespace {

// The catalog the controller loaded at start-up.
qrx::prolog::DoctypeRepair::Resolver catalogResolver()
{
    return [](const QString& publicId) { return qrx::prolog::EntityCatalog::Shared().ResolvePublicId(publicId); };
}

} // namespace

// The document names its DTD by a public identifier the catalog knows and a system
// identifier that cannot be reached: load a private copy whose system literal points
// at the catalog's location instead. The copy never outlives the call.
bool XmlTools::LoadWithDoctypeRepair(const QString& path, DomDocument& dom)
{
    const QString copy = CreateTempFile();
    if (copy.isEmpty())
        return false;
    bool loaded = false;
    if (qrx::prolog::DoctypeRepair::WriteRepairedCopy(path, copy, catalogResolver())) {
        dom.setResolveExternals(true);
        loaded = dom.load(copy);
    }
    QFile::remove(copy);
    return loaded;
}

bool XmlTools::PatchDoctypeSystemId(qrx::prolog::XmlMonoParser& parser, qrx::prolog::InputSource& input)
{
    return qrx::prolog::DoctypeRepair::PatchSystemId(parser, input, catalogResolver());
}
