#pragma once
// The command line of classify, declared in one place for classify and
// classify-mpi, their tests and the parser's fuzz target.

#include "cmdline/argv_parser.h"

// The introduction, the help option and the five options with their
// one-letter alternatives, in the order the help text lists them.
void DefineClassifyOptions(CommandLineProcessing::ArgvParser& parser);
