#pragma once

#include "terminal/CommandLine.h"

// `pellacorn repair PIECE`: the set's damaged and missing pieces rebuilt from its recovery
// files, without joining it.
const Command& RepairCommand();
