#pragma once

#include <QLoggingCategory>

// Where a failure that the caller carries on from is reported, by layer: the settings stores,
// the document model's edits, and the windows. Enable with QT_LOGGING_RULES="quorix.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcDocument)
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
