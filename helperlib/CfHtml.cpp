/*
 * Builds the clipboard text in one pass with zeroed offset fields, noting positions as it goes,
 * and then overwrites the fields in place. This works because each field has a fixed width, so
 * filling it moves nothing.
 */
#include "helperlib/CfHtml.h"

namespace {
// Pads to eight digits, 97 becoming "00000097". Longer numbers are not cut, so Build must check
// the size first.
QByteArray digits(qsizetype v)
{
    return QByteArray::number(v).rightJustified(8, '0');
}
} // namespace

QByteArray CfHtml::Build(const QByteArray& fragment)
{
    QByteArray t;
    t += "Version:0.9\r\n";
    t += "StartHTML:00000000\r\n";
    t += "EndHTML:00000000\r\n";
    t += "StartFragment:00000000\r\n";
    t += "EndFragment:00000000\r\n";
    const qsizetype startHtml = t.size();
    t += "<html><body>\r\n";
    t += "<!--StartFragment-->";
    const qsizetype startFragment = t.size();
    t += "\r\n";
    t += fragment;
    // The 2 skips the CR LF appended next, so the offset falls on the end comment. For an 8-byte
    // fragment the offsets are 97, 179, 131 and 143 in header order.
    const qsizetype endFragment = t.size() + 2;
    t += "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
    const qsizetype endHtml = t.size();
    if (endHtml > 99999999)
        return QByteArray();
    auto put = [&](const char* field, qsizetype value) {
        // The first match is the header's, even if the fragment contains the same words.
        const qsizetype at = t.indexOf(field) + qsizetype(qstrlen(field));
        t.replace(at, 8, digits(value));
    };
    put("StartHTML:", startHtml);
    put("EndHTML:", endHtml);
    put("StartFragment:", startFragment);
    put("EndFragment:", endFragment);
    return t;
}

QByteArray CfHtml::HtmlPart(const QByteArray& cfHtml)
{
    const qsizetype at = cfHtml.indexOf("<html>");
    return at < 0 ? QByteArray() : cfHtml.mid(at);
}
