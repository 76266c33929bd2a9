#include "classifier/model.h"

#include <linear.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "messages/quoted_path.h"

namespace {

// load_model trusts its file: a header out of order leaves fields unset, a
// missing label line makes predict read through a null pointer, a large count
// overflows an int or allocates without bound, and too few weights leak their
// array. This reads the file the way load_model does (white-space separated
// tokens: the header up to "w", then the weights) so that only files it reads
// safely reach it.
class TokenReader {
 public:
  explicit TokenReader(std::istream& in) : in_(in) {}

  // The next token, or "" at the end of the file. A token that load_model
  // would not read in one piece (longer than 80 characters) or would read
  // shorter than it is (a NUL inside) comes back as kBroken, which is neither
  // a key nor a number.
  std::string Next() {
    std::string token;
    int c;
    while ((c = in_.get()) != EOF && std::isspace(c)) {}
    while (c != EOF && !std::isspace(c)) {
      if (token.size() == 80 || c == '\0') return kBroken;
      token.push_back(static_cast<char>(c));
      c = in_.get();
    }
    return token;
  }

  static constexpr const char* kBroken = "\x01";

  // The next token as an int in [low, high]; false when it is not one.
  bool NextInt(long long low, long long high, long long* value) {
    const std::string token = Next();
    if (token.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(token.c_str(), &end, 10);
    if (errno != 0 || end != token.c_str() + token.size() || parsed < low || parsed > high) {
      return false;
    }
    *value = parsed;
    return true;
  }

  // The next token as a floating-point number (out of range is fine: the
  // loader reads it as infinity or zero too).
  bool NextDouble(double* value) {
    const std::string token = Next();
    if (token.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size();  // a NUL inside ends no number
  }

 private:
  std::istream& in_;
};

bool ModelFileIsSound(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t file_size = std::filesystem::file_size(path, error);
  if (error) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;

  TokenReader reader(in);
  std::set<std::string> seen;
  std::string solver;
  long long nr_class = 0;
  long long nr_feature = 0;
  double bias = -1;
  long long ignored = 0;
  for (;;) {
    const std::string key = reader.Next();
    if (key == "w") break;
    if (!seen.insert(key).second) return false;
    if (key == "solver_type") {
      solver = reader.Next();  // load_model checks the name itself
      if (solver.empty() || solver == TokenReader::kBroken) return false;
    } else if (key == "bias") {
      if (!reader.NextDouble(&bias)) return false;
    } else if (key == "nr_class") {
      if (!reader.NextInt(1, INT_MAX, &nr_class)) return false;
    } else if (key == "nr_feature") {
      if (!reader.NextInt(0, INT_MAX - 1, &nr_feature)) return false;
    } else if (key == "label") {
      // Each label takes at least two characters of the file.
      if (nr_class == 0 || static_cast<std::uintmax_t>(nr_class) > file_size) return false;
      for (long long i = 0; i < nr_class; ++i) {
        if (!reader.NextInt(INT_MIN, INT_MAX, &ignored)) return false;
      }
    } else {
      return false;  // unknown, or the end of the file
    }
  }
  if (seen.size() != 5) return false;

  // load_model's count of weights, which must fit its int arithmetic and
  // (at two characters each at least) the file.
  const std::uintmax_t rows = static_cast<std::uintmax_t>(nr_feature) + (bias >= 0 ? 1 : 0);
  const std::uintmax_t per_row =
      nr_class == 2 && solver != "MCSVM_CS" ? 1 : static_cast<std::uintmax_t>(nr_class);
  const std::uintmax_t weights = rows * per_row;
  if (weights > static_cast<std::uintmax_t>(INT_MAX) || weights > file_size / 2 + 1) return false;
  double value = 0;
  for (std::uintmax_t i = 0; i < weights; ++i) {
    if (!reader.NextDouble(&value)) return false;
  }
  return reader.Next().empty() && !in.bad();
}

// The folder's default permissions for a new file, as an open() would give.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void TModel::Release::operator()(model* held) const { free_and_destroy_model(&held); }

TModel& TModel::operator=(model* trained) {
  if (trained != model_.get()) model_.reset(trained);
  return *this;
}

void TModel::Load(const std::string& path) {
  model_.reset();
  if (ModelFileIsSound(path)) model_.reset(load_model(path.c_str()));
}

void TModel::Save(const std::string& path) const {
  if (!model_) {
    throw std::runtime_error("Cannot save the model to " + QuotedPath(path) + ": no model is held");
  }
  const auto failure = [&path](int error_number) {
    return std::runtime_error("Cannot write the model file " + QuotedPath(path) + ": " +
                              std::strerror(error_number));
  };

  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or a pipe cannot be replaced; it is written directly.
    errno = 0;
    if (save_model(path.c_str(), model_.get()) != 0) throw failure(errno ? errno : EIO);
    return;
  }
  // A link to a model file is kept: its target is replaced.
  fs::path target = path;
  if (fs::exists(status)) {
    target = fs::canonical(path, error);
    if (error) throw failure(error.value());
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw failure(errno);
  bool written = fchmod(fd, NewFileMode()) == 0;
  int error_number = errno;
  close(fd);
  if (written) {
    errno = 0;
    written = save_model(temporary.c_str(), model_.get()) == 0 &&
              std::rename(temporary.c_str(), target.c_str()) == 0;
    error_number = errno != 0 ? errno : EIO;
  }
  if (!written) {
    std::remove(temporary.c_str());
    throw failure(error_number);
  }
}
