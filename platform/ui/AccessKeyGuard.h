#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// Alt with a letter or digit is an access key, never typing. A text box gets
// the key only when no access key of its window took it (Alt+U where no
// caption underlines "u"), and Qt would then type the character into it: a
// path or a caption quietly changed by a key that was meant as a command.
// Installed once on the application, it keeps such keys from every text box
// of every window and dialog. Ctrl+Alt (AltGr on some keyboards) still types.
class AccessKeyGuard : public QObject
{
    Q_OBJECT
public:
    explicit AccessKeyGuard(QObject* parent = nullptr);
    ~AccessKeyGuard() override;

    // True for a key press that a text box would type although it is an access key.
    static bool IsStrayAccessKey(const QWidget* receiver, const QKeyEvent& event);
    // A box that takes every key as it is pressed, Alt ones too (a recorder of key
    // combinations), is left its keys.
    static void LeaveKeys(QWidget* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
