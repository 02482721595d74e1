#include "opener/GlobalModule.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Hands the files on its command line to the running editor, or starts it
// with them.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qrx::opener::GlobalModule opener(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath(),
                                     QDir::currentPath());
    const int rc = opener.OpenerMain();
    if (rc != 0)
        std::fprintf(stderr, "QuorixOpener: %s\n", qPrintable(opener.LastError()));
    return rc;
}
