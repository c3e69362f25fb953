#pragma once

#include "terminal/CommandLine.h"

// `pellacorn md5 [FILE]...`: checksums printed or checked as md5sum does.
const Command& Md5Command();
