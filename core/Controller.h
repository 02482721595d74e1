#pragma once

#include "core/UiTextNames.h"

#include <QString>

class Manager;

// The running editor's controller; null before start-up makes it and after shut-down.
Manager* Controller();

// A UI text: the controller's (ui.xml may override it), or the built-in table's when
// there is no controller yet.
QString UiText(UiTextId id);

// A message about a file as the status bar and boxes give it: the text, then on
// a line of its own the "File : " label and the path.
QString TextNamingFile(const QString& text, const QString& path);
