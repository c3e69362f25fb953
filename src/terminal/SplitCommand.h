#pragma once

#include "terminal/CommandLine.h"

// `pellacorn split FILE`: the file into numbered pieces.
const Command& SplitCommand();
