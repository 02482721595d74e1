#pragma once

#include <QWidget>

class QLabel;

// The start-up splash: borderless, not in the task bar, centred on the
// screen, showing the program's name and version while the settings load.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // Shows the window and paints it at once.
    void ShowNow();
    QString VersionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_version;
};
