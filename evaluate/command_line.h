#pragma once
// The command line of evaluate, declared in one place for the program, its
// tests and the parser's fuzz target.

#include "cmdline/argv_parser.h"

// The introduction, the help option and the two list options with their
// one-letter alternatives, in the order the help text lists them.
void DefineEvaluateOptions(CommandLineProcessing::ArgvParser& parser);
