#pragma once
// The command line of prepare, declared in one place for the program and its
// tests.

#include <string>

#include "cmdline/argv_parser.h"
#include "prepare/workflow.h"

void DefinePrepareOptions(CommandLineProcessing::ArgvParser& parser);

// The settings from a parsed command line. False with the reason in *error
// for a size that is not a whole number from 16 to 32 or a test share that
// is not a number from 0 up to (not including) 1.
bool ReadPrepareSettings(const CommandLineProcessing::ArgvParser& parser, PrepareSettings* settings,
                         std::string* error);
