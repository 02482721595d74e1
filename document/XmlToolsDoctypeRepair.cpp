#include "document/XmlTools.h"

#include "prolog/DoctypeRepair.h"
#include "prolog/EntityCatalog.h"
#include "platform/xml/LoadWatch.h"

#include <QFile>
#include <QFileInfo>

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
// reads the whole file: on a large one that is a step of its own, which the copy's
// load follows in the same place.
bool XmlTools::LoadWithDoctypeRepair(const QString& path, DomDocument& dom, const OffThread& offThread)
{
    const QString copy = CreateTempFile();
    if (copy.isEmpty())
        return false;
    const auto repairAndLoad = [&, resolve = catalogResolver()] {
        const qint64 size = QFileInfo(path).size();
        qrx::xml::LoadWatch::check(qrx::xml::LoadWatch::Stage::Copying, 0, size);
        if (!qrx::prolog::DoctypeRepair::WriteRepairedCopy(path, copy, resolve))
            return false;
        qrx::xml::LoadWatch::check(qrx::xml::LoadWatch::Stage::Copying, size, size);
        dom.setResolveExternals(true);
        return dom.load(copy);
    };
    const bool loaded = offThread ? offThread(repairAndLoad) : repairAndLoad();
    QFile::remove(copy);
    return loaded;
}

bool XmlTools::PatchDoctypeSystemId(qrx::prolog::XmlMonoParser& parser, qrx::prolog::InputSource& input)
{
    return qrx::prolog::DoctypeRepair::PatchSystemId(parser, input, catalogResolver());
}
