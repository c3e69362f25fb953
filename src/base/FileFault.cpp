/*
 * Builds the exception for a failed file operation; the base copies the path as its text before
 * the member takes the fault by move.
 */
#include "base/FileFault.h"

FileIoError::FileIoError(FileFault fault)
    : std::runtime_error(fault.path.toStdString())
    , fault(std::move(fault)) {}
