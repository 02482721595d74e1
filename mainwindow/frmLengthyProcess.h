#pragma once

#include <QWidget>

class QLabel;

// The please-wait window shown during long operations: modeless, without a
// close button, not in the task bar, one centred line of text.
class frmLengthyProcess : public QWidget
{
    Q_OBJECT
public:
    explicit frmLengthyProcess(QWidget* parent = nullptr);

    // Shows the window centred on the owner (on the screen without one) and
    // paints it at once.
    void ShowCentredOn(QWidget* owner);
    QString MessageText() const;

private:
    QLabel* m_message;
};
