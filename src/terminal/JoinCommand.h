#pragma once

#include "terminal/CommandLine.h"

// `pellacorn join PIECE`: a set of pieces back into the file it was split from.
const Command& JoinCommand();
