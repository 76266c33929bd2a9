#pragma once
// The two modes of classify. A workflow that cannot finish throws
// std::runtime_error naming what stopped it (feature extraction errors travel
// as their own std::string payload); it then has written no output file.

#include <string>

void TrainClassifier(const std::string& data_set_path, const std::string& model_path);
void PredictData(const std::string& data_set_path, const std::string& model_path,
                 const std::string& predictions_path);
