/*
 * Declares the options of two command lines on a parser that the caller supplies, and runs a parse
 * from a plain list of strings. A caller first uses one of the define functions and then
 * ParseArguments, which builds the argument vector the parser expects and returns its result code;
 * the found options stay in the parser.
 */
#ifndef TESTS_CMDLINE_PROGRAM_DEFINITIONS_H
#define TESTS_CMDLINE_PROGRAM_DEFINITIONS_H

#include <string>
#include <vector>

#include "cmdline/argv_parser.h"

// The command lines of both programs, declared the way their main functions do.
inline void DefineClassifyOptions(CommandLineProcessing::ArgvParser& parser)
{
    using namespace CommandLineProcessing;
    parser.setIntroductoryDescription("Pellumar course, task 2. Talverin, 2013.");
    parser.setHelpOption("h", "help", "Print this help message");
    // The two flags are combined bitwise: the option must be given and must come with a value.
    parser.defineOption("data_set", "File with dataset", RequiresValue | RequiredOption);
    parser.defineOption("model", "Path to file to save or load model",
                        RequiresValue | RequiredOption);
    parser.defineOption("predicted_labels", "Path to file to save prediction results",
                        RequiresValue);
    // No flags: the option may be left out and needs no value.
    parser.defineOption("train", "Train classifier", 0);
    parser.defineOption("predict", "Predict dataset", 0);
    parser.defineOptionAlternative("data_set", "d");
    parser.defineOptionAlternative("model", "m");
    parser.defineOptionAlternative("predicted_labels", "l");
    parser.defineOptionAlternative("train", "t");
    parser.defineOptionAlternative("predict", "p");
}

inline void DefineEvaluateOptions(CommandLineProcessing::ArgvParser& parser)
{
    parser.setIntroductoryDescription(
        "Pellumar course, program for testing task 2. Talverin, 2013.");
    parser.setHelpOption("h", "help", "Print this help message");
    parser.defineOption("gt_labels", "File with ground truth labels", 3);
    parser.defineOption("predicted_labels", "File with predicted labels", 3);
    parser.defineOptionAlternative("gt_labels", "g");
    parser.defineOptionAlternative("predicted_labels", "p");
}

// Parses the arguments after a command name.
inline int ParseArguments(CommandLineProcessing::ArgvParser& parser,
                          const std::vector<std::string>& arguments)
{
    // Element 0 takes the place of the command name.
    std::vector<const char*> argv{"program"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // The vector ends in null like a real argv, but the count below leaves the null out. The
    // pointers belong to the strings in arguments, which outlive the call.
    argv.push_back(nullptr);
    return parser.parse(static_cast<int>(arguments.size() + 1), argv.data());
}

#endif
