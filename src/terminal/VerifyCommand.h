#pragma once

#include "terminal/CommandLine.h"

// `pellacorn verify PIECE`: which pieces of the set are whole, damaged or missing, by its
// recovery files, and whether they can rebuild it.
const Command& VerifyCommand();
