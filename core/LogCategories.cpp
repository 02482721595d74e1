/*
 * Defines the logging categories; by default, messages below warning level stay off.
 */
#include "core/LogCategories.h"

Q_LOGGING_CATEGORY(lcSettings, "quorix.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDocument, "quorix.document", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindow, "quorix.window", QtWarningMsg)
