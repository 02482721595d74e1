#include "document/XmlTools.h"

// Placeholder until the prolog parser and the entity catalog provide the
// repair: nothing is repaired, so a load that needs it fails as it would
// without a repair.
bool XmlTools::LoadWithDoctypeRepair(const QString& path, DomDocument& dom)
{
    Q_UNUSED(path);
    Q_UNUSED(dom);
    return false;
}

bool XmlTools::PatchDoctypeSystemId(XmlMonoParser& parser, InputSource& input)
{
    Q_UNUSED(parser);
    Q_UNUSED(input);
    return false;
}
