/*
 * Writes each kept image of a split as a square PNG or JPEG in a folder chosen by its label. An
 * image goes from grey bytes to BGR, through ShrinkCentredSquare to the wanted side, then to RGB
 * and into the encoder. The files collect in a staging folder that is renamed to the target after
 * the last one; a failed write or rename removes it. The split must bring a label for each kept
 * image.
 */
#include "tools/idx_to_tree.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "pictures/square/square_shrink.h"
#include "tools/encoders/encoders.h"

namespace fs = std::filesystem;

namespace {

bool Fail(const std::string& message, std::string* error) {
  *error = message;
  return false;
}

std::string FiveDigits(std::size_t index) {
  const std::string number = std::to_string(index);
  return std::string(number.size() < 5 ? 5 - number.size() : 0, '0') + number;
}

}  // namespace

const std::vector<std::string>& FashionMnistClassNames() {
  static const std::vector<std::string> names = {"T-shirt top", "Trouser",   "Pullover", "Dress",
                                                 "Coat",        "Sandal",    "Shirt",    "Sneaker",
                                                 "Bag",         "Ankle boot"};
  return names;
}

bool WriteClassTree(const std::string& folder, const std::string& name, const IdxSplit& split,
                    int side, const std::string& extension,
                    const std::vector<std::string>& class_names, std::string* error) {
  const std::string target = folder + "/" + name;
  const std::string staging = folder + "/." + name + ".staging";
  std::error_code code;
  if (fs::exists(target, code)) return Fail(target + " exists already", error);
  // The staging name is fixed, so a run that was cut short may have left files here that would
  // otherwise be moved into the new tree.
  fs::remove_all(staging, code);
  const IdxImages& images = split.images;
  std::vector<std::uint8_t> bgr(images.ImageBytes() * 3);
  for (std::size_t i = 0; i < images.Kept(); ++i) {
    const std::uint8_t* grey = images.pixels.data() + i * images.ImageBytes();
    for (std::size_t p = 0; p < images.ImageBytes(); ++p) {
      bgr[3 * p] = bgr[3 * p + 1] = bgr[3 * p + 2] = grey[p];
    }
    const BgrView view{bgr.data(), images.columns, images.rows,
                       static_cast<std::size_t>(images.columns) * 3};
    Raster square;
    square.width = square.height = side;
    square.samples = ShrinkCentredSquare(view, side);
    // Blue, green, red to red, green, blue.
    for (std::size_t p = 0; p + 2 < square.samples.size(); p += 3) {
      std::swap(square.samples[p], square.samples[p + 2]);
    }
    const std::string encoded = extension == ".jpg" ? EncodeJpeg(square, 95) : EncodePng(square);

    const std::uint8_t label = split.labels.values[i];
    const std::string class_folder =
        staging + "/" + (label < class_names.size() ? class_names[label] : std::to_string(label));
    fs::create_directories(class_folder, code);
    // The number is the image's index in the split, not within its class, so file names stay
    // unique even if two labels share a folder.
    const std::string path = class_folder + "/" + FiveDigits(i) + extension;
    std::ofstream file(path, std::ios::binary);
    file << encoded;
    file.close();
    // An empty encoded string counts as a failure, since writing it would succeed and leave an
    // empty file. A class folder that could not be made shows here too, because the file then
    // fails to open.
    if (encoded.empty() || !file) {
      fs::remove_all(staging, code);
      return Fail("cannot write " + path, error);
    }
  }
  fs::rename(staging, target, code);
  if (code) {
    fs::remove_all(staging, code);
    return Fail("cannot move " + staging + " to " + target, error);
  }
  return true;
}
