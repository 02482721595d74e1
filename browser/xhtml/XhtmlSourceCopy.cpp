/*
 * Copies the options of a record into a fresh serializer, runs it on the chosen node and hands the
 * text back. The result is emptied first, so a failed run leaves an empty string, not the caller's
 * old text.
 */
#include "browser/xhtml/XhtmlSourceCopy.h"

#include "browser/xhtml/XmlSerializerCompact.h"

bool XhtmlSourceCopy::Serialize(const ParamXhtmlSourceCopy& param, const qrx::xml::DomDocument& document,
                                const qrx::xml::DomNode& selected, QString& result)
{
    result.clear();
    XmlSerializerCompact serializer;
    const bool whole = param.IsWholeDocument() || selected.isNull();
    // The outer-node option counts for a selected node alone; a null selection falls back to the
    // document, whose children are written.
    serializer.SetIncludeNode(whole ? false : param.IsOuterNode());
    serializer.SetPreserveSpace(param.PreserveSpace());
    serializer.SetCharacterRef(param.CharacterRef());
    serializer.SetAddLineEnd(param.AddLineEnd());
    serializer.SetXhtmlEntityRef(param.XhtmlEntityRef());
    serializer.SetWordWrapChr(param.WordWrapChr());
    serializer.SetElementUlMarker(param.ElementUlMarker());
    serializer.SetBBCode(param.BBCode());
    serializer.SetBBCodeNamespace(param.BBCodeNamespace());
    serializer.SetPlainText(param.IsPlainText());
    serializer.SetWordWrap(param.IsWordWrap());
    serializer.SetNode(whole ? qrx::xml::DomNode(document) : selected);
    if (!serializer.SerializeToString())
        return false;
    result = serializer.Result();
    serializer.Release();
    return true;
}
