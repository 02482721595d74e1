// Prints the cost of the toolkit's location paths and settings lookups on
// documents of about 10 MB, and of the view's find of a node by path at the
// sizes named on the command line (default 10 and 100 MB). Figures only;
// nothing is asserted.
#include "document/XmlTools.h"

#include "bench/BenchDocuments.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qrx::xml;
using qrx::bench::MixedDocument;

namespace {

// Each value is the sum of the object and parameter numbers, so a lookup can be checked by hand:
// "p4" in object "o3" holds 7. Names are unique among siblings, so a search by name has one match.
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

// Gathers the descendants in document order, the starting node excluded, with an element's
// attributes placed between the element and its children. The recursion goes as deep as the tree.
void Collect(const DomNode& node, std::vector<DomNode>& out)
{
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        out.push_back(c);
        const DomNamedNodeMap attrs = c.attributes();
        for (int i = 0; i < attrs.length(); ++i) {
            // Namespace declarations are not attribute nodes in XPath, so a location path could
            // not select them again and they would spoil the count of paths found.
            if (attrs.item(i).prefix() != QLatin1String("xmlns"))
                out.push_back(attrs.item(i));
        }
        Collect(c, out);
    }
}

// Turns a total in nanoseconds into microseconds per operation: 5,000,000 ns over 1000 operations
// give 5. A count of zero gives 0.
double Micro(qint64 ns, int count)
{
    return count ? double(ns) / 1000.0 / count : 0.0;
}

// Takes the first field of the line, the average over the last minute, or "?" where the file
// cannot be opened.
QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').value(0)) : QStringLiteral("?");
}

// The view's find of a node by path (entity references left out), on paths
// to single nodes across the document, beside the plain selection of the
// same paths: the find must not cost what the document weighs.
void FindByPath(XmlTools& tools, const DomDocument& dom, int megabytes)
{
    const int sections = dom.documentElement().childNodes().length();
    QStringList paths;
    for (int k = 1; k <= 20; ++k) {
        // Spreads twenty positions evenly up to the last section: among 3700 sections they are
        // 185, 370 and so on to 3700. XPath positions start at 1, and with 5 sections the first
        // quotient would be 0, hence the lower bound.
        const int section = std::max(1, sections * k / 20);
        // Each step adds a deep path and a shallow one, 40 in all, so both the descent and the
        // plain step to a section are measured.
        paths << QStringLiteral("/root/section[%1]/item[%2]/*[1]/leaf[2]").arg(section).arg(k)
              << QStringLiteral("/root/section[%1]").arg(section);
    }
    // Times every selection separately, because the worst single case matters as well as the mean.
    // The worst time is handed back through the reference, the mean and the number of hits as a
    // pair. Five rounds over 40 paths make 200 selections, so 200 is the highest possible count; a
    // miss is timed like a hit.
    auto run = [&](bool skipping, double& worst) {
        QElapsedTimer t;
        double total = 0;
        worst = 0;
        int found = 0;
        for (int round = 0; round < 5; ++round) {
            for (const QString& path : paths) {
                t.start();
                const DomNode hit =
                    skipping ? tools.SelectSingleNodeSkippingEntityRefs(dom, path) : tools.SelectSingleNode(dom, path);
                const double us = double(t.nsecsElapsed()) / 1000.0;
                found += hit.isNull() ? 0 : 1;
                total += us;
                worst = std::max(worst, us);
            }
        }
        // The 5.0 must stay equal to the number of rounds above, or the mean is wrong.
        return std::make_pair(total / (5.0 * paths.size()), found);
    };
    double worstFind = 0;
    double worstPlain = 0;
    const auto find = run(true, worstFind);
    const auto plain = run(false, worstPlain);
    std::printf("find by path at %d MB, references left out: %.1f us mean, %.1f us worst (%d found); "
                "plain selection %.1f / %.1f us   target <= 1000 us   load %s\n",
                megabytes, find.first, worstFind, find.second, plain.first, worstPlain, qPrintable(LoadAverage()));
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
    std::printf("mixed document: %.1f MB, loaded in %lld ms\n", mixedText.toUtf8().size() / 1e6, t.elapsed());

    std::vector<DomNode> nodes;
    Collect(mixed, nodes);
    std::vector<DomNode> sample;
    // The fixed seed picks the same nodes in each run. The settings lookups further down draw from
    // the same generator, so changing the number of samples also changes which objects they look
    // up and the checksum they print.
    QRandomGenerator rng(42);
    // Nodes are drawn with replacement, so one may occur more than once.
    for (int i = 0; i < 20000; ++i)
        sample.push_back(nodes[rng.bounded(quint32(nodes.size()))]);
    std::printf("nodes: %zu, sampled: %zu\n", nodes.size(), sample.size());

    for (int mode = 0; mode <= 3; ++mode) {
        std::vector<QString> paths;
        // Reserving before the timer starts keeps the vector's growth out of the time per path.
        paths.reserve(sample.size());
        t.start();
        for (const DomNode& n : sample)
            paths.push_back(tools.GetLocationPath(n, LocationPathMode(mode)));
        const qint64 build = t.nsecsElapsed();
        std::printf("location path mode %d: %.2f us per path", mode, Micro(build, int(sample.size())));
        // Only the paths of mode 0 are selected again. A path counts as found only if it leads
        // back to the very node it was built from, so a total below the sample size shows paths
        // that are ambiguous or do not match.
        if (mode == 0) {
            int found = 0;
            // The timer is restarted here, which is why the building time was read into a variable
            // first.
            t.start();
            for (size_t i = 0; i < sample.size(); ++i)
                found += tools.SelectSingleNode(mixed, paths[i]) == sample[i] ? 1 : 0;
            std::printf(", selected again in %.2f us (%d of %zu found)", Micro(t.nsecsElapsed(), int(sample.size())),
                        found, sample.size());
        }
        std::printf("\n");
    }

    // The last sibling under the widest parent is the worst case of the walk.
    const DomNode lastSection = mixed.documentElement().lastChild();
    t.start();
    for (int i = 0; i < 1000; ++i)
        tools.GetLocationPath(lastSection, LocationPathMode::Full);
    std::printf("location path of the last of %d sections: %.2f us\n", mixed.documentElement().childNodes().length(),
                Micro(t.nsecsElapsed(), 1000));

    // The find at the sizes named on the command line (default 10 and 100 MB).
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10, 100};
    for (int mb : sizes) {
        // 370 sections per megabyte make 3700 for 10 MB, the document already loaded above, so it
        // is used again instead of being built a second time.
        if (mb == 10) {
            FindByPath(tools, mixed, 10);
            continue;
        }
        // At 100 MB this makes 37000 sections. Text and tree go out of scope at the end of each
        // pass, so two generated sizes are not held at once.
        const QString text = MixedDocument(370 * mb);
        DomDocument large = tools.CreateDomDocument(false, false, false);
        // A size that fails to load prints no row, and the loop goes on with the next.
        if (large.loadXML(text))
            FindByPath(tools, large, mb);
    }

    const QString settingsText = SettingsDocument(5400, 60);
    DomDocument settings = tools.CreateDomDocument(false, false, false);
    t.start();
    if (!settings.loadXML(settingsText)) {
        std::printf("settings document failed to load\n");
        return 1;
    }
    std::printf("settings document: %.1f MB, loaded in %lld ms\n", settingsText.toUtf8().size() / 1e6, t.elapsed());
    const DomElement root = settings.documentElement();
    const int lookups = 2000;
    t.start();
    qint64 sum = 0;
    for (int i = 0; i < lookups; ++i) {
        // The bounds match the arguments given to SettingsDocument, 5400 objects and 60
        // parameters, so each name asked for exists. If one changes, the other must follow.
        const int o = int(rng.bounded(5400));
        const DomElement object =
            tools.GetOrAddChildElementByAttr(root, "object", "name", QStringLiteral("o%1").arg(o), false);
        const DomElement param = tools.GetOrAddChildElementByAttr(object, "param", "name",
                                                                  QStringLiteral("p%1").arg(rng.bounded(60)), false);
        // The sum makes use of each value read and can be compared between runs: object 100 with
        // parameter 5 adds 105.
        sum += tools.GetAttrLong(param, "value", 0, false);
    }
    std::printf("settings lookup (object among 5400, param among 60, value): %.2f us (checksum %lld)\n",
                Micro(t.nsecsElapsed(), lookups), sum);
    t.start();
    // The first child of the last object is already a "param", so this measures the shortest
    // search by name, with the step to the last object included.
    for (int i = 0; i < lookups; ++i)
        tools.GetOrAddChildElement(root.lastChild(), "param", false);
    std::printf("first child element by name: %.2f us\n", Micro(t.nsecsElapsed(), lookups));
    return 0;
}
