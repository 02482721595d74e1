#include "prolog/DoctypeRepair.h"

#include "prolog/InputSourceFile.h"
#include "prolog/XmlHandlerPelorin.h"
#include "prolog/XmlMonoParser.h"

#include <QFile>

namespace qrx::prolog {

bool DoctypeRepair::PatchSystemId(const XmlMonoParser& parser, InputSource& input, const Resolver& resolve)
{
    LasNodePtr externalId = parser.ResultTree();
    for (const char* name : {"Document", "Prolog", "DocTypeDecl", "ExternalID"}) {
        if (!externalId)
            return false;
        externalId = externalId->FindChildElement(QString::fromLatin1(name));
    }
    if (!externalId)
        return false;
    const LasNodePtr publicLeaf = externalId->FindChildElement(QStringLiteral("PublicId"));
    if (!publicLeaf || !resolve)
        return false;
    const QString publicId = publicLeaf->FirstChild() ? publicLeaf->FirstChild()->NodeValue() : QString();
    const QString location = resolve(publicId);
    if (location.isEmpty())
        return false;
    const LasNodePtr systemLeaf = externalId->FindChildElement(QStringLiteral("SystemId"));
    if (!systemLeaf)
        return false;
    const QString text = input.InputSourceString();
    const qsizetype i = systemLeaf->InputSourceIndex;
    const QString old = systemLeaf->FirstChild() ? systemLeaf->FirstChild()->NodeValue() : QString();
    if (i < 1 || i - 1 + old.size() > text.size() || QStringView(text).sliced(i - 1, old.size()) != old)
        return false;
    input.LetInputSourceString(text.left(i - 1) + location + text.mid(i - 1 + old.size()));
    return true;
}

bool DoctypeRepair::WriteRepairedCopy(const QString& path, const QString& copyPath, const Resolver& resolve)
{
    auto input = std::make_shared<InputSourceFile>();
    // Line ends stay as they are, so that only the literal differs in the copy.
    input->SetLineEndNormalisation(false);
    if (!input->OpenIt(QString(), path, false))
        return false;
    QFile original(path);
    QByteArray same;
    if (!original.open(QIODevice::ReadOnly) || !input->EncodeText(same) || same != original.readAll())
        return false;
    original.close();

    XmlMonoParser parser;
    parser.SetHandler(std::make_shared<XmlHandlerPelorin>());
    parser.Parse(input);
    if (!PatchSystemId(parser, *input, resolve))
        return false;
    return input->SaveToFile(copyPath);
}

} // namespace qrx::prolog
