/*
 * Checks that the date-time dialog keeps the chosen rendering, rewrites its list when the picker
 * moves and tells OK apart from the other ways of closing. The dialog and the tests share the
 * parameter FormatSelection1 in the FormDateTime settings object, so a stored row decides what the
 * next loaded dialog selects. A dialog is loaded, through Load or by being shown, before a test
 * reads its list.
 */
#include "MainWindowFixture.h"

#include "ScopedTimeZone.h"

#include "mainwindow/frmDateTime.h"

#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

class DateTimeDialogTest : public MainWindowFixture
{
protected:
    qrx::xml::DomElement Settings() { return m().GetSettingsObject(QStringLiteral("FormDateTime"), true); }

    static QStringList Texts(const frmDateTime& d)
    {
        QStringList texts;
        for (int i = 0; i < d.lstFormat()->count(); ++i)
            texts << d.lstFormat()->item(i)->text();
        return texts;
    }
};

TEST_F(DateTimeDialogTest, TheRememberedRenderingIsSelectedWithinTheList)
{
    // Rows outside the list go to the nearest end. Five renderings give rows 0 to 4, so a stored 9
    // selects row 4 and a stored -3 selects row 0.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {4, 4}, {9, 4}, {-3, 0}};
    for (const auto& [stored, row] : cases) {
        m().SetParamLong(Settings(), QStringLiteral("FormatSelection1"), stored);
        frmDateTime d(window.get());
        d.Load();
        EXPECT_EQ(d.lstFormat()->currentRow(), row) << stored;
        EXPECT_FALSE(d.Confirmed());
    }
}

TEST_F(DateTimeDialogTest, RenderingsFollowThePickerAndKeepTheChoice)
{
    // The expected texts carry the offset +09:00, so they hold only while this zone is in force.
    qrx::test::ScopedTimeZone zone("Asia/Tokyo");
    if (!zone.Available())
        GTEST_SKIP() << "no time zone data for Asia/Tokyo";
    frmDateTime d(window.get());
    d.Load();
    // The picker starts at the present moment.
    EXPECT_LE(qAbs(d.DTPicker1()->dateTime().secsTo(QDateTime::currentDateTime())), 5);
    d.lstFormat()->setCurrentRow(2);
    d.DTPicker1()->setDateTime(QDateTime(QDate(2003, 4, 8), QTime(21, 5, 9)));
    const QStringList expected = {"2003-04-08T21:05:09+09:00", "20030408T210509+0900", "2003-04-08 21:05:09 +09:00",
                                  "2003-04-08", ManagerUtil::FormatLongDate(QDateTime(QDate(2003, 4, 8), QTime()))};
    EXPECT_EQ(Texts(d), expected);
    EXPECT_EQ(d.lstFormat()->currentRow(), 2);
    EXPECT_EQ(d.ResultText(), "2003-04-08 21:05:09 +09:00");
    // No choice at all gives the first rendering.
    d.lstFormat()->setCurrentRow(-1);
    EXPECT_EQ(d.ResultText(), "2003-04-08T21:05:09+09:00");
}

TEST_F(DateTimeDialogTest, ClosingStoresTheChoiceAndOnlyOkConfirms)
{
    const struct
    {
        const char* how;
        bool confirmed;
    } cases[] = {{"ok", true}, {"cancel", false}, {"title bar", false}};
    int row = 1;
    for (const auto& c : cases) {
        // The row rises from 1 to 3 over the passes. A way of closing that stored nothing would
        // leave the previous row behind and fail the check.
        frmDateTime d(window.get());
        d.show(); // loads it
        d.lstFormat()->setCurrentRow(row);
        const QString how = QLatin1String(c.how);
        if (how == QLatin1String("ok"))
            d.OkButton()->click();
        else if (how == QLatin1String("cancel"))
            d.CancelButton()->click();
        else
            d.close();
        EXPECT_EQ(d.Confirmed(), c.confirmed) << c.how;
        EXPECT_EQ(m().GetParamLong(Settings(), QStringLiteral("FormatSelection1"), -1), row) << c.how;
        ++row;
    }
}

} // namespace
