/*
 * Converts between twips and whole pixels; rectangles go field by field through the integer
 * versions.
 */
#include "platform/ui/Twips.h"

#include <cstdlib>

int Twips::ToPixels(int twips)
{
    // Integer rounding: no floating-point surprises at the halves.
    const int magnitude = (std::abs(twips) + PerPixel / 2) / PerPixel;
    // Rounding the magnitude treats both signs alike: 22 twips give 1 pixel, 23 give 2 and -23
    // give -2.
    return twips < 0 ? -magnitude : magnitude;
}

int Twips::FromPixels(int pixels, int storedTwips)
{
    // With 100 stored, 7 pixels give 100 back, while 8 give 120.
    return ToPixels(storedTwips) == pixels ? storedTwips : FromPixels(pixels);
}

QRect Twips::ToPixels(const QRect& twips)
{
    return QRect(ToPixels(twips.x()), ToPixels(twips.y()), ToPixels(twips.width()), ToPixels(twips.height()));
}

QRect Twips::FromPixels(const QRect& pixels, const QRect& storedTwips)
{
    return QRect(FromPixels(pixels.x(), storedTwips.x()), FromPixels(pixels.y(), storedTwips.y()),
                 FromPixels(pixels.width(), storedTwips.width()), FromPixels(pixels.height(), storedTwips.height()));
}
