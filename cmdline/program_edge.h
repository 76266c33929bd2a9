#pragma once
// The edge every program's main goes through: the parse with its report, the
// one way a run fails with status 1, and the guard that lets no exception
// escape and counts output that never arrived as a failure.

#include <functional>
#include <string>

#include "cmdline/argv_parser.h"

// Parses the command line. A result other than ParseOk is reported the way
// the programs answer their command line: its description (the help text for
// a help request) and a line end on standard output. Returns the result, which
// is then the program's exit status.
int ParseOrReport(CommandLineProcessing::ArgvParser& parser, int argc, const char* const* argv);

// The same for a program that accepts more options than its help text
// lists: a help request shows the help of the parser help.
int ParseOrReport(CommandLineProcessing::ArgvParser& parser,
                  const CommandLineProcessing::ArgvParser& help, int argc, const char* const* argv);

// Writes "Error! ", the message and a line end to standard error and returns
// 1, the status of a run that stopped.
int ReportFailure(const std::string& message);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes the place of standard input, output
// or error (and gets the messages meant for them).
void KeepStandardDescriptorsOpen();

// Runs the program's body and returns its exit status. Before anything else
// it keeps the standard descriptors open (above). An exception that
// escapes the body becomes one line on standard error and status 1. A body
// that succeeded still fails with status 1 when standard output could not
// take what was written to it, by the program or by a library through C
// stdio.
int GuardedMain(const std::function<int()>& body);
