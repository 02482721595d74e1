/*
 * Checks a status bar that shows either numbered panels or one simple text, and that reports
 * clicks and drops. The first test switches between the two modes and looks at the labels inside
 * the bar; the second sends mouse and drag events made by hand. Each bar is sized and shown first,
 * because visibility, widths and positions depend on it.
 */
#include "platform/ui/PanelStatusBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUrl>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QLabel* panel(PanelStatusBar& bar, const char* name)
{
    // The labels are found by object name, here panel1, panel2 and simple; findChild returns null
    // for a name that no child has.
    return bar.findChild<QLabel*>(q(name));
}

} // namespace

TEST(PanelStatusBar, PanelsAndSimpleTextShowInTurn)
{
    PanelStatusBar bar;
    bar.resize(600, 24);
    bar.show();
    EXPECT_EQ(bar.PanelCount(), 2);
    // Panels count from 1. With two of them, 0 and 3 are out of range: setting such a text is
    // ignored, and reading panel 3 gives an empty string.
    bar.SetPanelText(1, q("Can't Undo"));
    bar.SetPanelText(2, q("Ctrl+K,"));
    bar.SetPanelText(3, q("nowhere"));
    bar.SetPanelText(0, q("nowhere"));
    EXPECT_EQ(bar.PanelText(1), q("Can't Undo"));
    EXPECT_EQ(bar.PanelText(2), q("Ctrl+K,"));
    EXPECT_EQ(bar.PanelText(3), QString());
    // The first panel takes the room the second leaves.
    EXPECT_GT(panel(bar, "panel1")->width(), panel(bar, "panel2")->width());
    EXPECT_FALSE(panel(bar, "simple")->isVisible());

    bar.SetStyle(PanelStatusBar::Simple);
    bar.SetSimpleText(q("/root/item[2]"));
    EXPECT_TRUE(panel(bar, "simple")->isVisible());
    EXPECT_FALSE(panel(bar, "panel1")->isVisible());
    EXPECT_EQ(bar.SimpleText(), q("/root/item[2]"));
    bar.SetStyle(PanelStatusBar::Normal);
    EXPECT_TRUE(panel(bar, "panel1")->isVisible());
    EXPECT_EQ(bar.PanelText(1), q("Can't Undo")) << "panel texts outlive the simple mode";

    // Texts from documents are never markup.
    bar.SetPanelText(1, q("<b>x</b>"));
    // A QLabel guesses the format by default and would show this text as a bold x.
    EXPECT_EQ(panel(bar, "panel1")->textFormat(), Qt::PlainText);
}

TEST(PanelStatusBar, ReportsClicksAndDrops)
{
    PanelStatusBar bar(2);
    bar.resize(400, 24);
    bar.show();
    QSignalSpy clicks(&bar, &PanelStatusBar::Clicked);
    QStringList dropped;
    QObject::connect(&bar, &PanelStatusBar::Dropped, [&](const QMimeData* data) {
        dropped << (data->hasUrls() ? data->urls().first().toLocalFile() : data->text());
    });

    QLabel* second = panel(bar, "panel2");
    // The mouse events go to the label and need its own coordinates, the drag events go to the bar
    // and need the bar's, so the same centre is computed twice.
    const QPointF onPanel(second->rect().center());
    const QPointF inside(second->geometry().center());
    QMouseEvent press(QEvent::MouseButtonPress, onPanel, second->mapToGlobal(onPanel), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, onPanel, second->mapToGlobal(onPanel), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // A click on a panel reaches the bar.
    QApplication::sendEvent(second, &press);
    QApplication::sendEvent(second, &release);
    EXPECT_EQ(clicks.count(), 1);

    const auto drop = [&](QMimeData& data) {
        QDragEnterEvent enter(inside.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &enter);
        // Sent even when the enter event was refused, so the two entries in the final list also
        // prove that the image raised no signal.
        QDropEvent event(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
        return enter.isAccepted();
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(q("/tmp/a.xml"))});
    EXPECT_TRUE(drop(files));
    QMimeData text;
    text.setText(q("https://example.org/"));
    EXPECT_TRUE(drop(text));
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(drop(image)) << "neither files nor text: refused";
    EXPECT_EQ(dropped, (QStringList{q("/tmp/a.xml"), q("https://example.org/")}));
}
