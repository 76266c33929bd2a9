#pragma once
// --feature_set, the option of every program that computes feature vectors
// for training: classify and classify-mpi (with --train) and features.

#include <string>

#include "cmdline/argv_parser.h"
#include "extraction/sets/feature_set.h"

void DefineFeatureSetOption(CommandLineProcessing::ArgvParser& parser);

// The option's set, left as it is when the option is not given; a name of
// no set gives the refusal, naming the option and the sets (empty when read).
std::string ReadFeatureSet(const CommandLineProcessing::ArgvParser& parser, FeatureSet* set);
