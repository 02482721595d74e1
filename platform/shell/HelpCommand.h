#pragma once

namespace qrx::shell {

// What the help window opens of a help file. The numbers are the ones the
// help calls have always passed.
enum class HelpCommand {
    Contents = 0,     // the contents topic
    ByContextId = 15, // the topic with the context id given beside it
};

} // namespace qrx::shell
