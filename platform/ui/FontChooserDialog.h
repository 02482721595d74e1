#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QFontComboBox;

// A small font dialog: a face and a size in steps of half a point between two
// limits (8 to 14 unless set). The platform's own font dialog cannot limit the
// sizes and rounds 10.5 to 11.
class FontChooserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FontChooserDialog(QWidget* parent = nullptr);

    // Limits in points; a current size outside them moves to the nearer one.
    void SetSizeRange(double minimum, double maximum);
    // An empty or unknown face leaves the list at the default face.
    void SetFontName(const QString& name);
    void SetFontSize(double points);

    QString FontName() const;
    double FontSize() const;

    QFontComboBox* FaceBox() const { return m_face; }
    QDoubleSpinBox* SizeBox() const { return m_size; }

private:
    QFontComboBox* m_face;
    QDoubleSpinBox* m_size;
};
