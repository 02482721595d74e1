// Prints the cost of the toolkit's location paths and settings lookups on
// documents of about 10 MB. Figures only; nothing is asserted.
#include "document/XmlTools.h"

#include "bench/BenchDocuments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

using namespace qrx::xml;
using qrx::bench::MixedDocument;

namespace {

QString SettingsDocument(int objects, int params)
{
    QString s;
    s += "<appSetting>";
    for (int i = 0; i < objects; ++i) {
        s += QStringLiteral("<object name='o%1'>").arg(i);
        for (int j = 0; j < params; ++j)
            s += QStringLiteral("<param name='p%1' value='%2'/>").arg(j).arg(i + j);
        s += "</object>";
    }
    s += "</appSetting>";
    return s;
}

void Collect(const DomNode& node, std::vector<DomNode>& out)
{
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        out.push_back(c);
        const DomNamedNodeMap attrs = c.attributes();
        for (int i = 0; i < attrs.length(); ++i) {
            if (attrs.item(i).prefix() != QLatin1String("xmlns"))
                out.push_back(attrs.item(i));
        }
        Collect(c, out);
    }
}

double Micro(qint64 ns, int count)
{
    return count ? double(ns) / 1000.0 / count : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    XmlTools tools;
    QElapsedTimer t;

    const QString mixedText = MixedDocument(3700);
    DomDocument mixed = tools.CreateDomDocument(false, false, false);
    t.start();
    if (!mixed.loadXML(mixedText)) {
        std::printf("mixed document failed to load: %s\n", qPrintable(mixed.parseError().reason));
        return 1;
    }
    std::printf("mixed document: %.1f MB, loaded in %lld ms\n", mixedText.toUtf8().size() / 1e6,
                t.elapsed());

    std::vector<DomNode> nodes;
    Collect(mixed, nodes);
    std::vector<DomNode> sample;
    QRandomGenerator rng(42);
    for (int i = 0; i < 20000; ++i)
        sample.push_back(nodes[rng.bounded(quint32(nodes.size()))]);
    std::printf("nodes: %zu, sampled: %zu\n", nodes.size(), sample.size());

    for (int mode = 0; mode <= 3; ++mode) {
        std::vector<QString> paths;
        paths.reserve(sample.size());
        t.start();
        for (const DomNode& n : sample)
            paths.push_back(tools.GetLocationPath(n, mode));
        const qint64 build = t.nsecsElapsed();
        std::printf("location path mode %d: %.2f us per path", mode, Micro(build, int(sample.size())));
        if (mode == 0) {
            int found = 0;
            t.start();
            for (size_t i = 0; i < sample.size(); ++i)
                found += tools.SelectSingleNode(mixed, paths[i]) == sample[i] ? 1 : 0;
            std::printf(", selected again in %.2f us (%d of %zu found)",
                        Micro(t.nsecsElapsed(), int(sample.size())), found, sample.size());
        }
        std::printf("\n");
    }

    // The last sibling under the widest parent is the worst case of the walk.
    const DomNode lastSection = mixed.documentElement().lastChild();
    t.start();
    for (int i = 0; i < 1000; ++i)
        tools.GetLocationPath(lastSection, 0);
    std::printf("location path of the last of %d sections: %.2f us\n",
                mixed.documentElement().childNodes().length(), Micro(t.nsecsElapsed(), 1000));

    const QString settingsText = SettingsDocument(5400, 60);
    DomDocument settings = tools.CreateDomDocument(false, false, false);
    t.start();
    if (!settings.loadXML(settingsText)) {
        std::printf("settings document failed to load\n");
        return 1;
    }
    std::printf("settings document: %.1f MB, loaded in %lld ms\n", settingsText.toUtf8().size() / 1e6,
                t.elapsed());
    const DomElement root = settings.documentElement();
    const int lookups = 2000;
    t.start();
    qint64 sum = 0;
    for (int i = 0; i < lookups; ++i) {
        const int o = int(rng.bounded(5400));
        const DomElement object = tools.GetOrAddChildElementByAttr(root, "object", "name",
                                                                   QStringLiteral("o%1").arg(o), false);
        const DomElement param = tools.GetOrAddChildElementByAttr(
            object, "param", "name", QStringLiteral("p%1").arg(rng.bounded(60)), false);
        sum += tools.GetAttrLong(param, "value", 0, false);
    }
    std::printf("settings lookup (object among 5400, param among 60, value): %.2f us (checksum %lld)\n",
                Micro(t.nsecsElapsed(), lookups), sum);
    t.start();
    for (int i = 0; i < lookups; ++i)
        tools.GetOrAddChildElement(root.lastChild(), "param", false);
    std::printf("first child element by name: %.2f us\n", Micro(t.nsecsElapsed(), lookups));
    return 0;
}
