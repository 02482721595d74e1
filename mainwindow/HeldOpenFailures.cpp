#include "mainwindow/HeldOpenFailures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Named in full on the panel; the rest are counted.
constexpr qsizetype kNamed = 3;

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

QString HeldOpenFailures::Line(const QString& andMore) const
{
    QStringList named = m_lines.mid(0, kNamed);
    if (m_lines.size() > kNamed)
        named << andMore.arg(m_lines.size() - kNamed);
    return named.join(QStringLiteral("; "));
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
    return lines.join(QStringLiteral(" \u2014 "));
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
