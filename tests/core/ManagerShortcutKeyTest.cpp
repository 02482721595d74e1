#include "core/Manager.h"

#include "RecordingShortcutKeyDispatcher.h"

#include <gtest/gtest.h>

// Keys reach the installed dispatcher with their modifiers and its answer
// comes back; without one nothing is bound.
TEST(ManagerShortcutKeys, KeysGoToTheInstalledDispatcher)
{
    Manager manager;
    EXPECT_EQ(manager.DispatchShortcutKey(65, false, true, false), 3);

    RecordingShortcutKeyDispatcher dispatcher;
    dispatcher.onKey = [](const RecordingShortcutKeyDispatcher::Key& k) { return k.code == 75 ? 1 : 3; };
    manager.SetShortcutKeyDispatcher(&dispatcher);
    EXPECT_EQ(manager.DispatchShortcutKey(75, true, false, true), 1);
    EXPECT_EQ(manager.DispatchShortcutKey(46, false, false, false), 3);
    ASSERT_EQ(dispatcher.keys.size(), 2);
    EXPECT_EQ(dispatcher.keys[0], (RecordingShortcutKeyDispatcher::Key{75, true, false, true}));

    manager.SetShortcutKeyDispatcher(nullptr);
    EXPECT_EQ(manager.DispatchShortcutKey(75, true, false, true), 3);
    EXPECT_EQ(dispatcher.keys.size(), 2);
}
