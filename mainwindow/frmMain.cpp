#include "mainwindow/frmMain.h"

#include <QMdiArea>

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
    , m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorix XML Editor"));
    setCentralWidget(m_mdi);
    resize(1024, 720);
}
