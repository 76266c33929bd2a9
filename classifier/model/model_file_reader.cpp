#include "classifier/model/model_file_reader.h"

#include <linear.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "classifier/model/model_file_size.h"

namespace {

// load_model reads each word with "%80s".
constexpr std::size_t kLongestToken = 80;

// Marks a token that load_model would not read in one piece, or bytes that
// could not be read: neither a key, a solver name nor a number.
constexpr std::string_view kBroken = "\x01";

// LIBLINEAR's names of its solvers, as its loader and writer use them: the
// enum's own names, so that each stands by its number.
struct SolverName {
  int type;
  const char* name;
};
#define LIBLINEAR_SOLVER(type) \
  SolverName {                 \
    type, #type                \
  }
constexpr SolverName kSolvers[] = {
    LIBLINEAR_SOLVER(L2R_LR),
    LIBLINEAR_SOLVER(L2R_L2LOSS_SVC_DUAL),
    LIBLINEAR_SOLVER(L2R_L2LOSS_SVC),
    LIBLINEAR_SOLVER(L2R_L1LOSS_SVC_DUAL),
    LIBLINEAR_SOLVER(MCSVM_CS),
    LIBLINEAR_SOLVER(L1R_L2LOSS_SVC),
    LIBLINEAR_SOLVER(L1R_LR),
    LIBLINEAR_SOLVER(L2R_LR_DUAL),
    LIBLINEAR_SOLVER(L2R_L2LOSS_SVR),
    LIBLINEAR_SOLVER(L2R_L2LOSS_SVR_DUAL),
    LIBLINEAR_SOLVER(L2R_L1LOSS_SVR_DUAL),
};
#undef LIBLINEAR_SOLVER

// The solver's number; false for a name not in the table.
bool SolverType(std::string_view name, int* type) {
  for (const SolverName& solver : kSolvers) {
    if (name == solver.name) {
      *type = solver.type;
      return true;
    }
  }
  return false;
}

// Reads the file the way load_model does: white-space separated tokens, the
// header up to "w", then the weights; in blocks, with no more of the file
// held than one block.
class TokenReader {
 public:
  explicit TokenReader(int fd) : fd_(fd) {}

  // Reading beyond this many bytes of the file fails (a file that grew after
  // its size was checked).
  void Allow(std::uintmax_t bytes) { allowed_ = bytes; }

  // The next token, valid until the next call; "" at the end of the file.
  // A token that load_model would not read in one piece (longer than 80
  // characters) or would read shorter than it is (a NUL inside), and bytes
  // that cannot be read, come back as kBroken.
  std::string_view Next() {
    int c = Peek();
    while (c >= 0 && IsSpace(static_cast<char>(c))) {
      ++pos_;
      c = Peek();
    }
    std::size_t length = 0;
    while (c >= 0 && !IsSpace(static_cast<char>(c))) {
      if (length == kLongestToken || c == '\0') return kBroken;
      token_[length++] = static_cast<char>(c);
      ++pos_;
      c = Peek();
    }
    if (failed_) return kBroken;
    token_[length] = '\0';
    return std::string_view(token_, length);
  }

  // The next token as an integer in [low, high], as "%d" reads it; false
  // when it is not one.
  bool NextInt(long long low, long long high, long long* value) {
    const std::string_view token = Next();
    if (token.empty() || token == kBroken) return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(token.data(), &end, 10);
    if (errno != 0 || end != token.data() + token.size() || parsed < low || parsed > high) {
      return false;
    }
    *value = parsed;
    return true;
  }

  // The next token as a finite floating-point number, as "%lf" reads it
  // (the C library's conversion, in the C locale that the programs keep);
  // false when it is not one or the whole token is not read.
  bool NextFinite(double* value) {
    const std::string_view token = Next();
    if (token.empty() || token == kBroken) return false;
    char* end = nullptr;
    *value = std::strtod(token.data(), &end);
    return end == token.data() + token.size() && std::isfinite(*value);
  }

 private:
  // isspace in the C locale.
  static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  // The byte at the reading position, or -1 at the end of the file or after
  // a failure.
  int Peek() {
    if (pos_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(block_[pos_]);
  }

  bool Refill() {
    if (failed_ || at_end_) return false;
    ssize_t got;
    do {
      got = read(fd_, block_, sizeof block_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      failed_ = got < 0;
      at_end_ = true;
      return false;
    }
    read_so_far_ += static_cast<std::uintmax_t>(got);
    if (read_so_far_ > allowed_) {
      failed_ = true;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }

  int fd_;
  char block_[1 << 16];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uintmax_t read_so_far_ = 0;
  std::uintmax_t allowed_ = UINTMAX_MAX;
  bool at_end_ = false;
  bool failed_ = false;
  char token_[kLongestToken + 1];
};

struct Free {
  void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Malloced = std::unique_ptr<T, Free>;

// The header: every key once, the labels after the class count.
struct Header {
  TModelShape shape;
  double bias = -1;
  std::vector<int> labels;
};

bool ReadHeader(TokenReader* reader, std::uintmax_t file_size, Header* header) {
  std::set<std::string> seen;
  for (;;) {
    const std::string_view key = reader->Next();
    if (key == "w") break;
    if (!seen.insert(std::string(key)).second) return false;
    long long value = 0;
    if (key == "solver_type") {
      if (!SolverType(reader->Next(), &header->shape.solver_type)) return false;
    } else if (key == "bias") {
      if (!reader->NextFinite(&header->bias)) return false;
    } else if (key == "nr_class") {
      if (!reader->NextInt(1, INT_MAX, &value)) return false;
      header->shape.nr_class = static_cast<int>(value);
    } else if (key == "nr_feature") {
      if (!reader->NextInt(0, INT_MAX - 1, &value)) return false;
      header->shape.nr_feature = static_cast<int>(value);
    } else if (key == "label") {
      // Each label takes at least two characters of the file.
      const int count = header->shape.nr_class;
      if (count == 0 || static_cast<std::uintmax_t>(count) > file_size / 2) return false;
      for (int i = 0; i < count; ++i) {
        if (!reader->NextInt(INT_MIN, INT_MAX, &value)) return false;
        header->labels.push_back(static_cast<int>(value));
      }
    } else {
      return false;  // unknown, or the end of the file
    }
  }
  header->shape.with_bias = header->bias >= 0;
  return seen.size() == 5;
}

// Reads count weights into a malloc'd array that grows with the weights
// read, so that a count the file does not back allocates little.
Malloced<double> ReadWeights(TokenReader* reader, std::size_t count) {
  constexpr std::size_t kFirstRoom = std::size_t{1} << 20;
  std::size_t room = count < kFirstRoom ? count : kFirstRoom;
  // malloc(0) may give nothing, which is no failure.
  Malloced<double> weights(static_cast<double*>(std::malloc(sizeof(double) * (room + 1))));
  if (!weights) return nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == room) {
      room = count - room < room ? count : 2 * room;
      void* grown = std::realloc(weights.get(), sizeof(double) * room);
      if (grown == nullptr) return nullptr;
      weights.release();
      weights.reset(static_cast<double*>(grown));
    }
    if (!reader->NextFinite(weights.get() + i)) return nullptr;
  }
  return weights;
}

}  // namespace

model* ReadModelFile(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  const std::uintmax_t file_size = static_cast<std::uintmax_t>(status.st_size);

  TokenReader reader(fd);
  Header header;
  if (!ReadHeader(&reader, file_size, &header)) return nullptr;

  // load_model counts the weights in an int; each takes at least two
  // characters of the file but the last. A file larger than a model of
  // these counts can be is refused before its weights are read.
  const std::uintmax_t count = ModelWeightCount(header.shape);
  const std::uintmax_t limit = ModelFileSizeLimit(header.shape);
  if (count > static_cast<std::uintmax_t>(INT_MAX) || count > file_size / 2 + 1 ||
      file_size > limit) {
    return nullptr;
  }
  reader.Allow(limit);
  Malloced<double> weights = ReadWeights(&reader, static_cast<std::size_t>(count));
  if (!weights || !reader.Next().empty()) return nullptr;

  const std::size_t label_bytes = sizeof(int) * header.labels.size();
  Malloced<int> labels(static_cast<int*>(std::malloc(label_bytes)));
  Malloced<model> loaded(static_cast<model*>(std::calloc(1, sizeof(model))));
  if (!labels || !loaded) return nullptr;
  std::memcpy(labels.get(), header.labels.data(), label_bytes);
  loaded->param.solver_type = header.shape.solver_type;
  loaded->nr_class = header.shape.nr_class;
  loaded->nr_feature = header.shape.nr_feature;
  loaded->bias = header.bias;
  loaded->w = weights.release();
  loaded->label = labels.release();
  return loaded.release();
}
