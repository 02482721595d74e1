#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Colours as the settings and scripts hold them: red | green << 8 | blue << 16.
class OleColor
{
public:
    static quint32 FromQColor(const QColor& color);
    // The top byte (system-colour and palette flags) is ignored; the colour is opaque.
    static QColor ToQColor(quint32 oleColor);

    // The colour dialog (non-native, the custom-colour part always shown),
    // starting at `color`. False when cancelled, and `color` is then left as it
    // was. The editor reaches it through CommonDialog::ShowColor, which tests
    // replace.
    static bool Choose(QWidget* owner, const QString& title, QColor& color);
};
