#pragma once

#include <QRect>

// Window positions and sizes are stored in twips. A fixed 15 twips per pixel
// (the 96 dpi ratio), whatever the screen's DPI, so that a stored position
// means the same on every screen and does not drift from run to run; Qt's
// pixels are already device-independent on high-DPI screens.
class Twips
{
public:
    static constexpr int PerPixel = 15;

    // Nearest whole pixel (halves away from zero).
    static int ToPixels(int twips);
    static int FromPixels(int pixels) { return pixels * PerPixel; }
    // The stored value again when it still names this pixel, so that a value
    // which is no multiple of 15 survives a load and a save unchanged.
    static int FromPixels(int pixels, int storedTwips);

    static QRect ToPixels(const QRect& twips);
    static QRect FromPixels(const QRect& pixels, const QRect& storedTwips);
};
