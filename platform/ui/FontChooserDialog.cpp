/*
 * Lets the user pick a font face and a size in half points. Sizes set by code and sizes typed by
 * hand both pass through SetFontSize, which rounds them, while the spin box holds the limits.
 * Callers set the range before the size, or the size is clamped to the old range.
 */
#include "platform/ui/FontChooserDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>

#include <cmath>

FontChooserDialog::FontChooserDialog(QWidget* parent)
    : QDialog(parent)
    , m_face(new QFontComboBox(this))
    , m_size(new QDoubleSpinBox(this))
{
    setObjectName(QStringLiteral("FontChooserDialog"));
    setWindowTitle(tr("Font"));
    m_face->setObjectName(QStringLiteral("face"));
    m_size->setObjectName(QStringLiteral("size"));
    m_size->setDecimals(1);
    m_size->setSingleStep(0.5);
    SetSizeRange(8, 14);
    m_size->setValue(10);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Typed sizes end on a half point, as the arrows step.
    connect(m_size, &QDoubleSpinBox::editingFinished, this, [this] { SetFontSize(m_size->value()); });

    auto* form = new QFormLayout(this);
    form->addRow(tr("&Font:"), m_face);
    form->addRow(tr("&Size:"), m_size);
    form->addRow(buttons);
}

void FontChooserDialog::SetSizeRange(double minimum, double maximum)
{
    // Written as negations so that NaN is refused too; a range such as 0 to 0 or 14 to 8 leaves
    // the old limits.
    if (!(minimum > 0) || !(maximum >= minimum))
        return;
    m_size->setRange(minimum, maximum);
}

void FontChooserDialog::SetFontName(const QString& name)
{
    if (!name.isEmpty())
        m_face->setCurrentFont(QFont(name));
}

void FontChooserDialog::SetFontSize(double points)
{
    if (!std::isfinite(points))
        return;
    // Doubling, rounding and halving gives the nearest half: 10.3 goes through 20.6 and 21 to
    // 10.5.
    m_size->setValue(std::round(points * 2.0) / 2.0); // the spin box keeps it within the limits
}

QString FontChooserDialog::FontName() const
{
    return m_face->currentFont().family();
}

double FontChooserDialog::FontSize() const
{
    return m_size->value();
}
