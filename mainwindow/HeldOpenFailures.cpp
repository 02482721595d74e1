#include "mainwindow/HeldOpenFailures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

namespace {

// Named on the panel; the rest are counted.
constexpr qsizetype kNamed = 10;
// Between the parts of a held line: the reason, the file, the line, the column.
const QString kPartSeparator = QStringLiteral(" \u2014 ");

} // namespace

HeldOpenFailures::HeldOpenFailures(QWidget& frame)
    : QObject(&frame)
    , m_frame(frame)
{ }

void HeldOpenFailures::Add(const QString& text)
{
    const QString line = OneLine(text);
    if (line.isEmpty() || m_lines.contains(line))
        return;
    // Only while something is held does the frame's input need watching.
    if (m_lines.isEmpty())
        QCoreApplication::instance()->installEventFilter(this);
    m_lines << line;
}

bool HeldOpenFailures::Holds(const QString& text) const
{
    return m_lines.contains(OneLine(text));
}

void HeldOpenFailures::Clear()
{
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    QCoreApplication::instance()->removeEventFilter(this);
}

QString HeldOpenFailures::Line(const QString& andMore, const QString& filePrefix) const
{
    if (m_lines.size() <= 1)
        return m_lines.join(QString());
    // The names fit where whole lines did not: a line each took the panel's room for two.
    QStringList names;
    QStringList reasons;
    for (const QString& line : m_lines) {
        QStringList parts = line.split(kPartSeparator);
        const QString prefix = filePrefix.trimmed();
        for (qsizetype i = 0; !prefix.isEmpty() && i < parts.size(); ++i) {
            if (parts[i].startsWith(prefix)) {
                names << QFileInfo(parts.takeAt(i).mid(prefix.size()).trimmed()).fileName();
                break;
            }
        }
        const QString reason = parts.join(kPartSeparator);
        if (!reason.isEmpty() && !reasons.contains(reason))
            reasons << reason;
    }
    if (names.size() > kNamed) {
        const qsizetype more = names.size() - kNamed;
        names = names.mid(0, kNamed);
        names << andMore.arg(more);
    }
    const QString named = names.join(QStringLiteral(", "));
    const QString why = reasons.join(QStringLiteral("; "));
    return named.isEmpty() ? why : why.isEmpty() ? named : named + kPartSeparator + why;
}

QString HeldOpenFailures::Details() const
{
    return m_lines.join(QLatin1Char('\n'));
}

QString HeldOpenFailures::OneLine(const QString& text)
{
    // A reason, then the file, the line and the column: one line, each part trimmed.
    QStringList lines;
    QString unified = text;
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : unified.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(kPartSeparator);
}

bool HeldOpenFailures::eventFilter(QObject* watched, QEvent* event)
{
    // A key (before a shortcut or a binding takes it), a click or a drop in the frame, not in
    // a box or dialog of its own: what the user does next is a command of theirs.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == &m_frame)
            Clear();
        break;
    default:
        break;
    }
    return false;
}
