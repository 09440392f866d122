#pragma once

#include <QString>

#include <stdexcept>

// A skin that cannot be read at all (as opposed to one with bad values, which
// take their defaults). The skin catalogue reports it and leaves the skin out.
class ESkinError : public std::runtime_error {
public:
    explicit ESkinError(const QString& message)
        : std::runtime_error(message.toStdString())
    { }
};
