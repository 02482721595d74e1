#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The failed opens that panel 1 of the status bar keeps showing until the
// user's next command. Files open in batches (the command line with the files
// queued before the window was ready, the opener's call for each of its files,
// a drop of several files): a later file's success, or the window it brings
// forward, would clear the line before the user has read why an earlier one
// did not open. A key or a click in the frame starts the user's next command
// and lets them go; so does the next batch of queued files.
class HeldOpenFailures : public QObject
{
public:
    explicit HeldOpenFailures(QWidget& frame);

    // Holds a failed open's text (a reason and the file, on one or more lines);
    // the same text is held once.
    void Add(const QString& text);
    bool Holds(const QString& text) const;
    void Clear();
    // Panel 1's line for what is held, "" for nothing. One failure shows whole;
    // of several, the files' names come first (the first few, the rest counted by
    // andMore, "and %1 more"), then each reason once. `filePrefix` begins the line
    // of a held text that names its file ("File : ").
    QString Line(const QString& andMore, const QString& filePrefix) const;
    // Everything held, one failure a line: where the panel's line has no room.
    QString Details() const;

    // A text of several lines as panel 1 shows it: one line, its lines joined.
    static QString OneLine(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_frame;
    // One line each, in the order the opens failed.
    QStringList m_lines;
};
