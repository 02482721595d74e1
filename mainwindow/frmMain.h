#pragma once

#include <QMainWindow>

class QMdiArea;

// The editor's main window: a multiple-document frame. For now only the frame;
// menus, toolbar, status bar and commands come with their own changes.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    QMdiArea* MdiArea() const { return m_mdi; }

private:
    QMdiArea* m_mdi;
};
