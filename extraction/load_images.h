#pragma once
// The pictures of a data set list, read the way every workflow reads them.

#include <string>

#include "extraction/data_set.h"
#include "labels/data_set/file_list.h"

class BMP;

// Replaces *image by the picture at path. A file that cannot be read leaves
// the 1 x 1 image; the BMP layer has then printed why.
void ReadImage(const std::string& path, BMP* image);

// Appends one image per list entry, in order; unreadable files stay in as
// 1 x 1 images. The caller releases them with ClearDataset.
void LoadImages(const TFileList& file_list, TDataSet* data_set);

// Releases every image of the data set and empties it.
void ClearDataset(TDataSet* data_set);
