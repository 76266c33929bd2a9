#pragma once
// The outputs a classify run names (classify's and classify-mpi's), checked
// before the first picture is read, so that a run does not do all its work
// for nothing. The write itself checks again.

#include <string>

// True when the model (if train) and the predictions file (if
// write_predictions) can be written and none of them takes the
// place of a file the run reads (the list, the model, a picture) or of the
// other output; otherwise prints the refusal and gives false.
bool ClassifyOutputsAccepted(const std::string& data_set_path, const std::string& model_path,
                             bool train, bool write_predictions,
                             const std::string& predictions_path);
