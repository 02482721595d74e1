/*
 * Builds a copy record from the bits of one number. The tests run in a fixed order and a later
 * format test overwrites an earlier one, so 264 (256 + 8) ends as format 3.
 */
#include "browser/xhtml/ParamXhtmlSourceCopy.h"

ParamXhtmlSourceCopy ParamXhtmlSourceCopy::FromCopyCode(qint32 code)
{
    ParamXhtmlSourceCopy p;
    if (code & 1)
        p.LetFormatMode(0);
    if (code & 2)
        p.LetFormatMode(1);
    if (code & 4)
        p.LetPreserveSpace(true);
    if (code & 8)
        p.LetFormatMode(2);
    if (code & 256) {
        p.LetFormatMode(3);
        p.LetWordWrapChr(kDefaultWordWrapChr);
    }
    if (code & 16)
        p.LetCharacterRef(true);
    if (code & 32)
        p.LetAddLineEnd(true);
    if (code & 64)
        p.LetXhtmlEntityRef(true);
    if (code & 128)
        p.LetHtmlFormat(true);
    return p;
}
