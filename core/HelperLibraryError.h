#pragma once

#include <QString>

#include <stdexcept>

// The helper library or one of its functions could not be found. It leaves the
// wrapper that needed the function, so only the calling procedure fails.
class HelperLibraryError : public std::runtime_error
{
public:
    explicit HelperLibraryError(const QString& what)
        : std::runtime_error(what.toStdString())
    { }
};
