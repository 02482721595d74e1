// Every enabled item of the main window's menus does something when chosen.
#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace {

// Items that are enabled but run nothing yet, each with what builds it.
const QStringList kKnownGaps = {};

using MenuReceivers = MainWindowFixture;

TEST_F(MenuReceivers, EveryEnabledItemHasAReceiver)
{
    Start();
    OpenView();
    OpenBrowser();
    OpenView();
    window->RefreshCommandState(nullptr);
    QStringList missing;
    int checked = 0;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        emit menu->aboutToShow(); // the menus that fill or enable their items on opening
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (a->menu()) {
                walk(a->menu());
                continue;
            }
            if (!a->isEnabled())
                continue;
            ++checked;
            // Items made by name get one connection of the frame's own that clears a bare
            // "Error" from the status bar: that one runs no command.
            const bool named = !a->objectName().isEmpty() && Item(a->objectName()) == a;
            if (TriggeredReceivers(a) - (named ? 1 : 0) < 1)
                missing << (a->objectName().isEmpty() ? a->text() : a->objectName());
        }
    };
    for (QAction* top : window->menuBar()->actions())
        if (top->menu())
            walk(top->menu());
    EXPECT_GT(checked, 50);
    QStringList unexpected;
    for (const QString& name : missing)
        if (!kKnownGaps.contains(name))
            unexpected << name;
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char(' ')).toStdString();
}

} // namespace
