#include "platform/xml/DomAttribute.h"

#include "platform/xml/DomElement.h"
#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

using namespace detail;

QString DomAttribute::name() const { return checked()->name->qname; }
QString DomAttribute::value() const { return checked()->value; }
void DomAttribute::setValue(const QString& value)
{
    NodeImpl* a = checked();
    if (a->parent && a->name->uri == xmlnsNamespaceUri() && a->value != value) {
        // A declaration on an element may not contradict the element's own name.
        const QualifiedName* en = a->parent->name;
        const QString declared = a->name->qname == QLatin1String("xmlns") ? QString() : a->name->local;
        if (declared == en->prefix && value != en->uri)
            throw DomError(hr::E_FAIL, QStringLiteral("The namespace declaration contradicts the namespace of the element's own name."));
    }
    setNodeValue(value);
}
DomElement DomAttribute::ownerElement() const { return DomElement(checked()->parent); }

} // namespace qrx::xml
