/*
 * Defines --feature_set on a parser and reads its value back as a FeatureSet, with an unknown name
 * returned as refusal text for the caller to show.
 */
#include "cmdline/feature_set/feature_set_option.h"

#include "messages/quoted_path.h"

void DefineFeatureSetOption(CommandLineProcessing::ArgvParser& parser) {
  parser.defineOption("feature_set", "The features: classic (the default) or extended",
                      CommandLineProcessing::RequiresValue);
}

std::string ReadFeatureSet(const CommandLineProcessing::ArgvParser& parser, FeatureSet* set) {
  // Asked first, because optionValue would print a misuse line for an absent option.
  if (!parser.foundOption("feature_set")) return "";
  const std::string name = parser.optionValue("feature_set");
  if (FeatureSetNamed(name, set)) return "";
  return "Option --feature_set takes the name of a feature set, classic or extended, not " +
         QuotedValue(name) + ".";
}
