// Turns the Fashion-MNIST files (gzip-compressed IDX, as Debian's
// dataset-fashion-mnist installs them) into a data set folder for classify:
// OUT/train/NNNNN.bmp with the list OUT/train.txt, OUT/test/NNNNN.bmp with
// OUT/test.txt, each picture a 28 x 28 grey BMP of the original bytes.
//
//   fashion_mnist_to_bmp OUT [--train N] [--test N] [--source DIR]
//                            [--tree png|jpg] [--side N]
//
// --train and --test keep the first N pictures of a split (default all).
// --tree writes picture files in class folders instead, the layout prepare
// reads: OUT/train/<class>/NNNNN.png and OUT/test/<class>/NNNNN.png (class
// names such as "Ankle boot"), each N x N pixels (--side, default 28).
// Both splits are read and checked before anything is written.

#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "tools/idx_to_bmp.h"
#include "tools/idx_to_tree.h"

namespace {

constexpr int kSide = 28;
constexpr const char* kUsage =
    "usage: fashion_mnist_to_bmp OUT [--train N] [--test N] [--source DIR] [--tree png|jpg]\n"
    "                            [--side N]\n"
    "  --train N     keep the first N training pictures (default all)\n"
    "  --test N      keep the first N test pictures (default all)\n"
    "  --source DIR  folder of the four .gz files (default /usr/share/datasets/fashion-mnist)\n"
    "  --tree KIND   write PNG or JPEG files in class folders instead of BMP files and lists\n"
    "  --side N      the side of the pictures of --tree, 8 to 1024 (default 28)\n";

std::optional<std::uint32_t> ParseCount(const std::string& text) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(text));
  if (value == 0) return std::nullopt;
  return value;
}

struct Arguments {
  std::string out;
  std::string source = "/usr/share/datasets/fashion-mnist";
  std::optional<std::uint32_t> train;
  std::optional<std::uint32_t> test;
  std::string tree;  // "", ".png" or ".jpg"
  int side = kSide;
};

// Empty message: fine; otherwise what is wrong with the command line.
std::string ParseArguments(int argc, char** argv, Arguments* args) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--train" || word == "--test" || word == "--source" || word == "--tree" ||
        word == "--side") {
      if (i + 1 >= argc) return word + " needs a value";
      const std::string value = argv[++i];
      if (word == "--source") {
        args->source = value;
        continue;
      }
      if (word == "--tree") {
        if (value != "png" && value != "jpg") return "--tree takes png or jpg, not '" + value + "'";
        args->tree = "." + value;
        continue;
      }
      if (word == "--side") {
        const std::optional<std::uint32_t> side = ParseCount(value);
        if (!side || *side < 8 || *side > 1024) {
          return "--side needs a whole number from 8 to 1024, not '" + value + "'";
        }
        args->side = static_cast<int>(*side);
        continue;
      }
      const std::optional<std::uint32_t> count = ParseCount(value);
      if (!count) return word + " needs a whole number from 1 to 999999999, not '" + value + "'";
      (word == "--train" ? args->train : args->test) = count;
    } else if (word.size() > 1 && word[0] == '-') {
      return "unknown option " + word;
    } else if (args->out.empty()) {
      args->out = word;
    } else {
      return "one output folder only ('" + args->out + "' and '" + word + "' given)";
    }
  }
  return args->out.empty() ? "the output folder is missing" : "";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::cout << kUsage;
      return 0;
    }
  }
  Arguments args;
  const std::string usage_fault = ParseArguments(argc, argv, &args);
  if (!usage_fault.empty()) {
    std::cerr << "fashion_mnist_to_bmp: " << usage_fault << "\n" << kUsage;
    return 2;
  }

  const std::string source = args.source + "/";
  IdxSplit train;
  IdxSplit test;
  std::string error;
  const bool done =
      ReadIdxSplit(source + "train-images-idx3-ubyte.gz", source + "train-labels-idx1-ubyte.gz",
                   kSide, kSide, args.train, &train, &error) &&
      ReadIdxSplit(source + "t10k-images-idx3-ubyte.gz", source + "t10k-labels-idx1-ubyte.gz",
                   kSide, kSide, args.test, &test, &error) &&
      (args.tree.empty() ? WriteBmpSplit(args.out, "train", train, &error) &&
                               WriteBmpSplit(args.out, "test", test, &error)
                         : WriteClassTree(args.out, "train", train, args.side, args.tree,
                                          FashionMnistClassNames(), &error) &&
                               WriteClassTree(args.out, "test", test, args.side, args.tree,
                                              FashionMnistClassNames(), &error));
  if (!done) {
    std::cerr << "fashion_mnist_to_bmp: " << error << "\n";
    return 1;
  }
  std::cout << "Wrote " << train.images.Kept() << " training and " << test.images.Kept()
            << " test pictures to " << args.out << "\n";
  return 0;
}
