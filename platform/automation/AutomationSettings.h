#pragma once

#include <QString>

namespace qrx::automation {

// The automation settings the editor and the opener both read, from
// automation.ini in the user's settings folder: the handshake number
// (a line "HandshakeNumber=<n>", 0 to 65535, decimal or 0x hexadecimal). A
// missing file, key or bad value gives the default the two programs share.
class AutomationSettings
{
public:
    static QString FilePath();
    static int HandshakeNumber();
};

} // namespace qrx::automation
