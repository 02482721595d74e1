#include "document/XmlTools.h"

#include "prolog/DoctypeRepair.h"
#include "prolog/EntityCatalog.h"
#include "platform/xml/LoadWatch.h"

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
// at the catalog's location instead. The copy never outlives the call. Writing it
// copies the whole file a piece at a time: on a large one that is a step of its own,
// with its progress and a cancel between pieces, which the copy's load follows in the
// same place.
bool XmlTools::LoadWithDoctypeRepair(const QString& path, DomDocument& dom, const OffThread& offThread)
{
    const QString copy = CreateTempFile();
    if (copy.isEmpty())
        return false;
    const auto repairAndLoad = [&, resolve = catalogResolver()] {
        const auto copied = [](qint64 done, qint64 total) {
            qrx::xml::LoadWatch::check(qrx::xml::LoadWatch::Stage::Copying, done, total);
        };
        if (!qrx::prolog::DoctypeRepair::WriteRepairedCopy(path, copy, resolve, copied))
            return false;
        dom.setResolveExternals(true);
        return dom.load(copy);
    };
    // Removed also when a cancel leaves the call by its exception.
    struct Removal
    {
        const QString& path;
        ~Removal() { QFile::remove(path); }
    } removal{copy};
    return offThread ? offThread(repairAndLoad) : repairAndLoad();
}

bool XmlTools::PatchDoctypeSystemId(qrx::prolog::XmlMonoParser& parser, qrx::prolog::InputSource& input)
{
    return qrx::prolog::DoctypeRepair::PatchSystemId(parser, input, catalogResolver());
}
