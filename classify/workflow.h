#pragma once
// The two modes of classify. A workflow that cannot finish throws
// std::runtime_error naming what stopped it (feature extraction errors travel
// as their own std::string payload); it then has written no output file.
// Standard output carries only what the stages print; what a user should know
// besides (progress on a terminal, images that could not be read, a first
// image of a size that cannot work, a model made for other data) goes to
// standard error.

#include <string>

#include "cmdline/classify/classify_command_line.h"

// Trains as tuned by choices: at their cost, each class's cost weighted when
// they balance the classes, after a cross-validation when they ask for one
// (which, with a search, chooses the cost). The defaults train as it always
// did.
void TrainClassifier(const std::string& data_set_path, const std::string& model_path,
                     const TrainingChoices& choices = TrainingChoices());
void PredictData(const std::string& data_set_path, const std::string& model_path,
                 const std::string& predictions_path);
