#pragma once

#include <QString>

#include <memory>

// One known file extension: its key in the model ("e" + number) and its text
// without the dot, case kept as entered.
class FileExtExtension
{
public:
    FileExtExtension() = default;
    FileExtExtension(QString id, QString text)
        : Id(std::move(id))
        , extension(std::move(text))
    { }

    std::shared_ptr<FileExtExtension> Clone() const { return std::make_shared<FileExtExtension>(Id, extension); }

    QString Id;
    QString extension;
};
