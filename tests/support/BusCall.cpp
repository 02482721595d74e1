// A second process that calls members of the editor's automation object over
// the session bus, for the tests. Arguments: calls separated by ";;", each a
// member name followed by its arguments, typed as i:<int>, b:<0|1>,
// s:<text> or r:<count>:<text> (the text repeated, for texts longer than a
// command line may carry). One line of output per call: "= <result>" (booleans as true or
// false, texts with line breaks as \n), "none" for a member without result,
// "noeditor" or "failed" with the error. The call "@introspect" prints the
// members of the automation interface that the bus lists, one "method NAME"
// line each, in the listed order.
#include "platform/automation/AutomationClient.h"
#include "platform/automation/AutomationNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QXmlStreamReader>
#include <QStringList>
#include <QVariant>

#include <cstdio>

using qrx::automation::AutomationClient;

namespace {

void Introspect()
{
    namespace names = qrx::automation;
    QDBusMessage call = QDBusMessage::createMethodCall(QString(names::BusName), QString(names::ObjectPath),
                                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                       QStringLiteral("Introspect"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        std::printf("failed %s\n", qPrintable(reply.errorName()));
        return;
    }
    QXmlStreamReader xml(reply.arguments().constFirst().toString());
    bool inInterface = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("interface"))
            inInterface = xml.attributes().value(QLatin1String("name")) == QString(names::InterfaceName);
        else if (xml.isEndElement() && xml.name() == QLatin1String("interface"))
            inInterface = false;
        else if (inInterface && xml.isStartElement() && xml.name() == QLatin1String("method"))
            std::printf("method %s\n", qPrintable(xml.attributes().value(QLatin1String("name")).toString()));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QList<QStringList> calls{{}};
    for (const QString& a : QCoreApplication::arguments().mid(1)) {
        if (a == QLatin1String(";;"))
            calls.append(QStringList());
        else
            calls.last() << a;
    }
    AutomationClient client;
    for (const QStringList& call : std::as_const(calls)) {
        if (call.isEmpty())
            continue;
        if (call.first() == QLatin1String("@introspect")) {
            Introspect();
            continue;
        }
        QVariantList args;
        for (const QString& a : call.mid(1)) {
            const QString value = a.mid(2);
            if (a.startsWith(QLatin1String("i:")))
                args << value.toInt();
            else if (a.startsWith(QLatin1String("r:")))
                args << value.section(QLatin1Char(':'), 1).repeated(value.section(QLatin1Char(':'), 0, 0).toInt());
            else if (a.startsWith(QLatin1String("b:")))
                args << (value == QLatin1String("1"));
            else
                args << value;
        }
        QVariant result;
        QString line;
        switch (client.Call(call.first(), args, &result)) {
        case AutomationClient::Outcome::Answered:
            if (!result.isValid())
                line = QStringLiteral("none");
            else if (result.typeId() == QMetaType::Bool)
                line = QStringLiteral("= ") + (result.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else if (result.toString().size() > 1000)
                line = QStringLiteral("= <%1 characters>").arg(result.toString().size());
            else
                line = QStringLiteral("= ") + result.toString().replace(QLatin1Char('\n'), QLatin1String("\\n"));
            break;
        case AutomationClient::Outcome::NoEditor:
            line = QStringLiteral("noeditor ") + client.LastError();
            break;
        case AutomationClient::Outcome::Failed:
            line = QStringLiteral("failed ") + client.LastError();
            break;
        }
        std::printf("%s\n", line.toUtf8().constData());
    }
    return 0;
}
