#pragma once
// The two modes of classify. A workflow that cannot finish throws
// std::runtime_error naming what stopped it (feature extraction errors travel
// as their own std::string payload); it then has written no output file.
// Standard output carries only what the stages print; what a user should know
// besides (progress on a terminal, images that could not be read, a first
// image of a size that cannot work, a model made for other data) goes to
// standard error.

#include <string>

void TrainClassifier(const std::string& data_set_path, const std::string& model_path);
void PredictData(const std::string& data_set_path, const std::string& model_path,
                 const std::string& predictions_path);
