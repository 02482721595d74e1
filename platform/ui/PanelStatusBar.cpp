/*
 * Builds a status bar that shows either a row of text panels or one simple label, and reports
 * clicks and drops to its owner. All labels are created once in the constructor; SetStyle only
 * switches which of them are visible, so texts set while hidden are kept. Panels are numbered from
 * 1, and an index out of range reads as empty and writes nothing.
 */
#include "platform/ui/PanelStatusBar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

PanelStatusBar::PanelStatusBar(int panelCount, QWidget* parent)
    : QStatusBar(parent)
    , m_simple(new QLabel(this))
{
    setAcceptDrops(true);
    m_simple->setObjectName(QStringLiteral("simple"));
    m_simple->setTextFormat(Qt::PlainText);
    addWidget(m_simple, 1);
    m_simple->hide();
    // At least one panel is made, even for a count of 0 or less.
    for (int i = 0; i < qMax(1, panelCount); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        // Texts come from documents and pages: never read them as markup.
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        // The first panel takes the spare width; the others stay as wide as their content needs.
        addWidget(panel, i == 0 ? 1 : 0);
        m_panels << panel;
    }
}

QString PanelStatusBar::PanelText(int index) const
{
    return index >= 1 && index <= m_panels.size() ? m_panels[index - 1]->text() : QString();
}

void PanelStatusBar::SetPanelText(int index, const QString& text)
{
    if (index >= 1 && index <= m_panels.size())
        m_panels[index - 1]->setText(text);
}

QString PanelStatusBar::PanelToolTip(int index) const
{
    return index >= 1 && index <= m_panels.size() ? m_panels[index - 1]->toolTip() : QString();
}

void PanelStatusBar::SetPanelToolTip(int index, const QString& text)
{
    if (index >= 1 && index <= m_panels.size())
        m_panels[index - 1]->setToolTip(text);
}

void PanelStatusBar::SetStyle(Style style)
{
    m_style = style;
    m_simple->setVisible(style == Simple);
    for (QLabel* panel : std::as_const(m_panels))
        panel->setVisible(style == Normal);
}

QString PanelStatusBar::SimpleText() const
{
    return m_simple->text();
}

void PanelStatusBar::SetSimpleText(const QString& text)
{
    m_simple->setText(text);
}

void PanelStatusBar::mouseReleaseEvent(QMouseEvent* event)
{
    QStatusBar::mouseReleaseEvent(event);
    // A press that is dragged off the bar before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

bool PanelStatusBar::Acceptable(const QMimeData* data)
{
    return data && (data->hasUrls() || data->hasText());
}

void PanelStatusBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here Qt sends no drop to the bar.
    if (Acceptable(event->mimeData()))
        event->acceptProposedAction();
}

void PanelStatusBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (Acceptable(event->mimeData()))
        event->acceptProposedAction();
}

void PanelStatusBar::dropEvent(QDropEvent* event)
{
    if (!Acceptable(event->mimeData()))
        return;
    event->acceptProposedAction();
    // The data belongs to the running drag, so receivers must read it during the signal.
    emit Dropped(event->mimeData());
}
