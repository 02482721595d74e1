#pragma once

#include <QWidget>

// Names a dialog's control and gives it the localisation tag its text is looked up by (none when
// tag is null); returns the control so a builder can use it in place.
template <class W>
W* TaggedControl(W* widget, const char* name, const char* tag)
{
    widget->setObjectName(QLatin1String(name));
    if (tag)
        widget->setProperty("tag", QLatin1String(tag));
    return widget;
}
