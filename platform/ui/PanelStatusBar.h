#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;
class QMimeData;

// A status bar of text panels, numbered from 1: the first stretches, the
// others fit their text. In simple mode one text covers the whole bar and the
// panels keep their texts hidden. It reports clicks and data dropped on it.
class PanelStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    enum Style { Normal = 0, Simple = 1 };

    explicit PanelStatusBar(int panelCount = 2, QWidget* parent = nullptr);

    int PanelCount() const { return int(m_panels.size()); }
    // An index outside 1..PanelCount reads "" and sets nothing.
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    // What the panel shows when the mouse rests on it: its whole text, where it has no room.
    QString PanelToolTip(int index) const;
    void SetPanelToolTip(int index, const QString& text);

    Style GetStyle() const { return m_style; }
    void SetStyle(Style style);
    QString SimpleText() const;
    void SetSimpleText(const QString& text);

signals:
    void Clicked();
    // Files or text dropped on the bar; the data lives only during the call.
    void Dropped(const QMimeData* data);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static bool Acceptable(const QMimeData* data);

    QList<QLabel*> m_panels;
    QLabel* m_simple;
    Style m_style = Normal;
};
