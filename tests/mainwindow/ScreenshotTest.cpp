#include "MainWindowFixture.h"

#include "platform/ui/PanelStatusBar.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QToolBar>

#include <cstdio>

namespace {

// How many distinct colours a part of the picture has: one for an empty area.
int Colours(const QImage& image, const QRect& area)
{
    QSet<QRgb> seen;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

using Screenshot = MainWindowFixture;

// The window as a user sees it, painted offscreen: the menu bar carries its
// captions, every toolbar button its picture, and a document window is open.
TEST_F(Screenshot, MenusToolbarAndADocumentArePainted)
{
    Start();
    frmView* view = OpenView();
    window->SetStatusText(QStringLiteral("Ready for the screenshot"));
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // QRX_SCREENSHOT names a file to keep the picture in.
    const QString kept = qEnvironmentVariable("QRX_SCREENSHOT");
    const QString file =
        kept.isEmpty() ? QDir(qrx::test::TempRoot()).filePath(QStringLiteral("main-window.png")) : kept;
    EXPECT_TRUE(shot.save(file));
    std::printf("screenshot: %s\n", qPrintable(file));

    const QMenuBar* bar = window->menuBar();
    for (QAction* menu : bar->actions()) {
        const QRect r = bar->actionGeometry(menu).translated(bar->mapTo(window.get(), QPoint()));
        EXPECT_GT(Colours(shot, r), 2) << menu->text().toStdString() << ": no caption painted";
    }
    const QToolBar* tools = frmMainTestAccess::ToolBar(*window);
    for (int p = 1; p <= 27; ++p) {
        QAction* button = frmMainTestAccess::ToolbarButton(*window, p);
        if (button->isSeparator())
            continue;
        QWidget* widget = tools->widgetForAction(button);
        ASSERT_NE(widget, nullptr);
        const QRect r(widget->mapTo(window.get(), QPoint()), widget->size());
        EXPECT_GT(Colours(shot, r), 3) << button->objectName().toStdString() << ": no picture painted";
    }
    // Buttons that need a document view are enabled now, and look it.
    EXPECT_TRUE(Item(QStringLiteral("Cut"))->isEnabled());
    const QRect status(frmMainTestAccess::MainStatusBar(*window)->mapTo(window.get(), QPoint()),
                       frmMainTestAccess::MainStatusBar(*window)->size());
    EXPECT_GT(Colours(shot, status), 2);
    // The document's window is there (its page is drawn by the web engine,
    // which a headless test does not run).
    QMdiSubWindow* child = SubWindowOf(view);
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(window->MdiArea()->viewport()->rect().intersects(child->geometry()));
}

} // namespace
