/*
 * Packs colours into one number with red in the lowest byte, unpacks them, and runs the colour
 * dialog.
 */
#include "platform/ui/OleColor.h"

#include <QColorDialog>

quint32 OleColor::FromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023; alpha is dropped.
    return quint32(rgb.red()) | quint32(rgb.green()) << 8 | quint32(rgb.blue()) << 16;
}

QColor OleColor::ToQColor(quint32 oleColor)
{
    return QColor(int(oleColor & 0xFF), int(oleColor >> 8 & 0xFF), int(oleColor >> 16 & 0xFF));
}

bool OleColor::Choose(QWidget* owner, const QString& title, QColor& color)
{
    QColorDialog dialog(owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    // An invalid colour starts the dialog at black.
    dialog.setCurrentColor(color.isValid() ? color : QColor(Qt::black));
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return false;
    color = dialog.selectedColor();
    return true;
}
