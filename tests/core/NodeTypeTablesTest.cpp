#include "core/NodeTypeTables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// The view marks each node with the classes of its type, and the shipped view
// stylesheets must style every one of them: a class renamed on one side only
// leaves those nodes unstyled.
TEST(NodeTypeTables, EveryShippedViewStylesheetStylesEveryNodeClass)
{
    const QDir appData(QStringLiteral(QRX_SOURCE_DIR "/data/AppData"));
    const QStringList sheets = appData.entryList({QStringLiteral("ViewStandard*.css")}, QDir::Files);
    ASSERT_FALSE(sheets.isEmpty());
    for (const QString& name : sheets) {
        QFile f(appData.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString css = QString::fromUtf8(f.readAll());
        for (int t = 1; t <= NodeTypeTables::Placeholder; ++t) {
            for (const QString& cls : {NodeTypeTables::DivClass(t), NodeTypeTables::LabelClass(t)}) {
                ASSERT_FALSE(cls.isEmpty()) << t;
                const QRegularExpression selector(QStringLiteral("\\.") + cls + QStringLiteral("(?![\\w-])"));
                EXPECT_TRUE(css.contains(selector)) << name.toStdString() << " lacks ." << cls.toStdString();
            }
        }
    }
}
