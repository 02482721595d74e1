#pragma once

#include <QString>

// Why a file-system operation failed: the errno or QFileDevice::FileError
// number and a readable description. Number 0 means no error.
struct FsoError
{
    int Number = 0;
    QString Description;

    bool IsSet() const { return Number != 0; }
};
