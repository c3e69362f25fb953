#pragma once

#include <QString>
#include <cstring>

// The system's words for an errno value, as the user's locale has them.
inline QString SystemReason(int error) {
    char text[256];
    return QString::fromLocal8Bit(::strerror_r(error, text, sizeof text));
}
