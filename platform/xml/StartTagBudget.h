#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace qrx::xml::detail {

// Screens document bytes before libxml2 parses them. libxml2 2.9 checks every attribute
// of a start tag against every other one, and resolves each prefix by walking all the
// namespace declarations in scope, so a start tag with hundreds of thousands of
// attributes, or thousands of declarations in scope, takes minutes. The screen counts that
// work per start tag in one linear pass and refuses a document whose total exceeds a budget
// proportional to its size: loads stay linear in the input.
class StartTagBudget
{
public:
    struct Refusal
    {
        qint64 offset = 0;              // of the "<" that opens the start tag
        qint64 attributes = 0;          // on that tag
        qint64 declarationsInScope = 0; // namespace declarations in scope at that tag
        QString reason;
    };

    // Work units free for any document, and per byte above that.
    static constexpr qint64 kFloor = qint64(1) << 27;
    static constexpr qint64 kPerByte = 32;

    // How many bytes have been screened, told every few megabytes (a long screen's progress).
    using Progress = std::function<void(qint64 done)>;

    // `data` is in an encoding where "<", ">", "=", quotes and white space are single ASCII
    // bytes (UTF-8 and the ASCII-compatible ones).
    static std::optional<Refusal> check(const char* data, qint64 size, const Progress& progress = {});
};

} // namespace qrx::xml::detail
