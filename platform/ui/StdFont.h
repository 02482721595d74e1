#pragma once

#include <QFont>
#include <QString>

// The font object of forms and font dialogs: a face name, a size in points
// kept to four decimal places, and a character set, which is kept for the
// settings but has no effect on Qt's fonts.
class StdFont
{
public:
    StdFont() = default;
    StdFont(const QString& name, double size, qint16 charset = 0);

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    double Size() const { return m_size; }
    // Rounded to four decimal places; 10.5 stays 10.5.
    void SetSize(double points);
    qint16 Charset() const { return m_charset; }
    void SetCharset(qint16 charset) { m_charset = charset; }

    // An empty name or a size of 0 leaves Qt's default for that part.
    QFont toQFont() const;
    static StdFont fromQFont(const QFont& font);

    // True when the font system has a face of that name (compared without
    // regard to case); `name` becomes the face it reports, which for a
    // missing face is the one it would substitute. An empty name is no font.
    static bool FontExists(QString& name);

private:
    QString m_name;
    double m_size = 0;
    qint16 m_charset = 0;
};
