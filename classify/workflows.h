#pragma once
// The two modes of classify. A workflow that cannot finish throws
// std::runtime_error naming what stopped it (feature extraction errors travel
// as their own std::string payload); it then has written no output file.

#include <string>

#include "extraction/data_set.h"
#include "labels/file_list.h"

void TrainClassifier(const std::string& data_set_path, const std::string& model_path);
void PredictData(const std::string& data_set_path, const std::string& model_path,
                 const std::string& predictions_path);

// Appends one image per list entry; unreadable files stay in as 1 x 1 images.
void LoadImages(const TFileList& file_list, TDataSet* data_set);
// Releases every image of the data set and empties it.
void ClearDataset(TDataSet* data_set);
