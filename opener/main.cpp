#include <QCoreApplication>

// Hands the files on its command line to the running editor, or starts it.
// Until the automation service exists there is nothing to hand them to.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return 0;
}
