#include "extraction/load_images.h"

#include <memory>

#include "bmp/bmp.h"

void ReadImage(const std::string& path, BMP* image) {
  // The result is not examined: an unreadable file goes on as the 1 x 1 image.
  image->ReadFromFile(path);
}

void LoadImages(const TFileList& file_list, TDataSet* data_set) {
  data_set->reserve(data_set->size() + file_list.size());
  for (const auto& entry : file_list) {
    auto image = std::make_unique<BMP>();
    ReadImage(entry.first, image.get());
    data_set->emplace_back(image.release(), entry.second);
  }
}

void ClearDataset(TDataSet* data_set) {
  for (auto& entry : *data_set) delete entry.first;
  TDataSet().swap(*data_set);
}
