// A process that stands in for the editor in the test that kills it during a transform: it starts
// a transform whose worker pauses at once, says "paused" with its own pid once the worker has, and
// then waits on the worker for ever (the test kills it).

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"
#include "platform/xml/LibxmlMemory.h"
#include "platform/xml/Xslt.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

using namespace qrx::xml;

int main(int argc, char** argv)
{
    LibxmlMemory::install();
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    xslt::setWorkerProgram(QString::fromLocal8Bit(argv[1]));
    DomDocument src = DomDocument::create();
    DomDocument sheet = DomDocument::create();
    if (!src.loadXML("<r><n/><n/></r>")
        || !sheet.loadXML("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                          "<xsl:template match='/'><xsl:for-each select='//n'><x/></xsl:for-each></xsl:template>"
                          "</xsl:stylesheet>"))
        return 2;
    xslt::setPauseAt(1);
    bool said = false;
    xslt::exchangeStepHook([&said] {
        if (!said && xslt::workerPaused()) {
            said = true;
            std::printf("paused %d\n", int(::getpid()));
            std::fflush(stdout);
        }
        return true;
    });
    try {
        src.transformNode(sheet);
    } catch (const DomError& e) {
        std::printf("failed %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
