#pragma once
// The command line of report, declared in one place for the program and its
// tests.

#include "cmdline/argv_parser.h"

void DefineReportOptions(CommandLineProcessing::ArgvParser& parser);
