#pragma once
// The command line of features, declared in one place for the program and
// its tests.

#include "cmdline/argv_parser.h"

void DefineFeaturesOptions(CommandLineProcessing::ArgvParser& parser);
