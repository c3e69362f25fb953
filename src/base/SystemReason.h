#pragma once

#include <QString>
#include <cstring>

// The system's words for an errno value, as the user's locale has them.
inline QString SystemReason(int error) {
    char text[256];
    return QString::fromLocal8Bit(::strerror_r(error, text, sizeof text));
}

// Our own reasons, where the system has no words for what went wrong.
inline constexpr const char* NotARegularFile = "not a regular file";
inline constexpr const char* InUseElsewhere = "in use by another program";
inline constexpr const char* LinkToNothing = "a symbolic link to nothing";
