#pragma once

#include <QLatin1StringView>

// Names the editor and the opener share. Member names and signatures are the
// contract between them; nothing else (no ids, no type library) is.
namespace qrx::automation {

// The session-bus name the editor owns (it is also the class name clients ask for).
inline constexpr QLatin1StringView BusName{"Quorix.Application"};
inline constexpr QLatin1StringView ObjectPath{"/Application"};
inline constexpr QLatin1StringView InterfaceName{"Quorix._Application"};

// The command-line switch that opens the automation gate: "-" followed by eight
// lower-case letters. The opener starts the editor with it; compared exactly.
inline constexpr QLatin1StringView AutomationSwitch{"-xqrzauto"};

// The number a client passes to FileCommand(0, ...) to open the automation
// gate; 16 bits. The default the editor and the opener share.
inline constexpr int DefaultHandshakeNumber = 0x5A17;

// Name of the lock file in the user's runtime folder that keeps the editor to
// one instance per user session.
inline constexpr QLatin1StringView LockFileName{"Quorix.lock"};

} // namespace qrx::automation
