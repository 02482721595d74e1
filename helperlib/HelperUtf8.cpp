/*
 * Converts between UTF-16 and UTF-8 in buffers the caller owns. Encode writes byte by byte and
 * checks the room for each one, while Decode converts into a temporary string and copies it only
 * if the whole fits.
 */
#include "helperlib/HelperUtf8.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstring>

int32_t HelperUtf8::Encode(const char16_t* source, int32_t count, char* destination, int32_t capacity)
{
    if (!source || !destination || count <= 0 || capacity <= 0)
        return 0;
    int32_t out = 0;
    auto put = [&](uint8_t b) {
        if (out >= capacity)
            return false;
        destination[out++] = char(b);
        return true;
    };
    for (int32_t i = 0; i < count; ++i) {
        char32_t cp = source[i];
        // A pair counts as one code point and uses up two units: D83D DE00 is U+1F600 and becomes
        // F0 9F 98 80.
        if (QChar::isHighSurrogate(cp) && i + 1 < count && QChar::isLowSurrogate(source[i + 1])) {
            cp = QChar::surrogateToUcs4(char16_t(cp), source[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD;
        }
        // The && chain stops at the first byte without room. U+00E9 takes the two-byte branch and
        // gives C3 A9.
        bool ok;
        if (cp < 0x80) {
            ok = put(uint8_t(cp));
        } else if (cp < 0x800) {
            ok = put(uint8_t(0xC0 | (cp >> 6))) && put(uint8_t(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            ok = put(uint8_t(0xE0 | (cp >> 12))) && put(uint8_t(0x80 | ((cp >> 6) & 0x3F)))
                 && put(uint8_t(0x80 | (cp & 0x3F)));
        } else {
            ok = put(uint8_t(0xF0 | (cp >> 18))) && put(uint8_t(0x80 | ((cp >> 12) & 0x3F)))
                 && put(uint8_t(0x80 | ((cp >> 6) & 0x3F))) && put(uint8_t(0x80 | (cp & 0x3F)));
        }
        // The destination may already hold the beginning of the text, so its contents mean nothing
        // after a 0.
        if (!ok)
            return 0;
    }
    return out;
}

int32_t HelperUtf8::Decode(const char16_t* source, int32_t count, char16_t* destination, int32_t capacity)
{
    if (!source || !destination || count <= 0 || capacity <= 0)
        return 0;
    QByteArray bytes(count, Qt::Uninitialized);
    // Gathers the low byte of each unit, as the decoder needs contiguous bytes.
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = char(source[i] & 0xFF);
    // A leading U+FEFF is text like any other (QString::fromUtf8 would drop it).
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    // Measured in UTF-16 units: a four-byte sequence needs two. No terminator is added.
    if (text.size() > capacity)
        return 0;
    std::memcpy(destination, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return int32_t(text.size());
}
