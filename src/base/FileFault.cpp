#include "base/FileFault.h"

FileIoError::FileIoError(FileFault fault)
    : std::runtime_error((fault.path + ": " + fault.reason.toLocal8Bit()).toStdString())
    , fault(std::move(fault)) {}
