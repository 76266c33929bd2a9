#include "classifier/model/model_file_reader.h"

#include <linear.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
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

#include "characters/c_locale.h"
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

// The next token of *text, which then begins after it; "" when only blanks
// remain. A token that load_model would not read in one piece (longer than
// 80 characters) or would read shorter than it is (a NUL inside) comes back
// as kBroken.
std::string_view TakeToken(std::string_view* text) {
  std::size_t begin = 0;
  while (begin < text->size() && IsSpace((*text)[begin])) ++begin;
  std::size_t end = begin;
  bool nul = false;
  while (end < text->size() && !IsSpace((*text)[end])) nul |= (*text)[end++] == '\0';
  const std::string_view token = text->substr(begin, end - begin);
  text->remove_prefix(end);
  return nul || token.size() > kLongestToken ? kBroken : token;
}

// token as an integer in [low, high], as "%d" reads it; false when it is not
// one. The byte after token ends a number.
bool ParseInt(std::string_view token, long long low, long long high, long long* value) {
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

// token as a finite floating-point number, as "%lf" reads it (the C
// library's conversion, in the C locale that the programs keep); false when
// it is not one or the whole token is not read. A plain decimal goes through
// from_chars, which rounds exactly as the C library does in a fraction of
// its time; what it leaves (a leading '+', a hexadecimal number, a value
// beyond the range of a double) the C library reads itself. The byte after
// token ends a number.
bool ParseFinite(std::string_view token, double* value) {
  if (token.empty() || token == kBroken) return false;
  const char* const last = token.data() + token.size();
  const std::from_chars_result fast = std::from_chars(token.data(), last, *value);
  if (fast.ec == std::errc() && fast.ptr == last) return std::isfinite(*value);
  char* end = nullptr;
  *value = std::strtod(token.data(), &end);
  return end == last && std::isfinite(*value);
}

// The file's text in blocks of about kModelTextBlock bytes that end after a
// blank, so that every token lies whole in one block; the bytes after a
// block's last blank begin the next. A block is followed in memory by a
// blank or a NUL, which ends any number read from its last token.
class TextBlocks {
 public:
  explicit TextBlocks(int fd) : fd_(fd), buffer_(new char[kCapacity + 1]) {}

  // Reading beyond this many bytes of the file fails (a file that grew after
  // its size was checked).
  void Allow(std::uintmax_t bytes) { allowed_ = bytes; }

  // The next block, valid until the next call; "" once the whole file was
  // given. False when the file cannot be read or grows beyond what is
  // allowed.
  bool Next(std::string_view* block) {
    std::memmove(buffer_.get(), buffer_.get() + tail_, carried_);
    std::size_t filled = carried_;
    for (;;) {
      if (!at_end_) {
        ssize_t got;
        do {
          got = read(fd_, buffer_.get() + filled, kModelTextBlock);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return false;
        at_end_ = got == 0;
        read_so_far_ += static_cast<std::uintmax_t>(got);
        if (read_so_far_ > allowed_) return false;
        filled += static_cast<std::size_t>(got);
      }
      std::size_t after_blank = filled;
      while (after_blank > 0 && !IsSpace(buffer_[after_blank - 1])) --after_blank;
      // A tail longer than any token load_model reads in one piece is kept
      // in the block, where it reads as broken.
      if (at_end_ || filled - after_blank > kLongestToken) after_blank = filled;
      if (after_blank > 0 || at_end_) {
        buffer_[filled] = '\0';
        tail_ = after_blank;
        carried_ = filled - after_blank;
        *block = std::string_view(buffer_.get(), after_blank);
        return true;
      }
    }
  }

 private:
  // The bytes read at once, after the start of a token carried over from
  // the block before (no longer than a token).
  static constexpr std::size_t kCapacity = kModelTextBlock + kLongestToken + 1;

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t tail_ = 0;
  std::size_t carried_ = 0;
  std::uintmax_t read_so_far_ = 0;
  std::uintmax_t allowed_ = UINTMAX_MAX;
  bool at_end_ = false;
};

// Reads the file the way load_model does: white-space separated tokens, the
// header up to "w", then the weights; with no more of the file held than a
// block.
class TokenReader {
 public:
  explicit TokenReader(int fd) : blocks_(fd) {}

  void Allow(std::uintmax_t bytes) { blocks_.Allow(bytes); }

  // The next token, valid until the next call; "" at the end of the file,
  // kBroken for bytes that cannot be read and as TakeToken gives it.
  std::string_view Next() {
    for (;;) {
      const std::string_view token = TakeToken(&text_);
      if (!token.empty()) return token;
      if (!blocks_.Next(&text_)) return kBroken;
      if (text_.empty()) return "";
    }
  }

  // The next token read by ParseFinite; false for a token it refuses and at
  // the end of the file, which sets *end. The common token, a number that
  // from_chars reads up to the blank after it, is read without first finding
  // its end. Otherwise the token is taken whole and read as before, so the
  // outcome is ParseFinite's either way.
  bool NextFinite(double* value, bool* end) {
    std::size_t begin = 0;
    while (begin < text_.size() && IsSpace(text_[begin])) ++begin;
    const char* const first = text_.data() + begin;
    const char* const last = text_.data() + text_.size();
    const std::from_chars_result fast = std::from_chars(first, last, *value);
    if (fast.ec == std::errc() && (fast.ptr == last || IsSpace(*fast.ptr)) &&
        static_cast<std::size_t>(fast.ptr - first) <= kLongestToken) {
      text_.remove_prefix(static_cast<std::size_t>(fast.ptr - text_.data()));
      return std::isfinite(*value);
    }
    const std::string_view token = Next();
    *end = token.empty();
    return ParseFinite(token, value);
  }

 private:
  TextBlocks blocks_;
  std::string_view text_;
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
      if (!ParseFinite(reader->Next(), &header->bias)) return false;
    } else if (key == "nr_class") {
      if (!ParseInt(reader->Next(), 1, INT_MAX, &value)) return false;
      header->shape.nr_class = static_cast<int>(value);
    } else if (key == "nr_feature") {
      if (!ParseInt(reader->Next(), 0, INT_MAX - 1, &value)) return false;
      header->shape.nr_feature = static_cast<int>(value);
    } else if (key == "label") {
      // Each label takes at least two characters of the file.
      const int count = header->shape.nr_class;
      if (count == 0 || static_cast<std::uintmax_t>(count) > file_size / 2) return false;
      for (int i = 0; i < count; ++i) {
        if (!ParseInt(reader->Next(), INT_MIN, INT_MAX, &value)) return false;
        header->labels.push_back(static_cast<int>(value));
      }
    } else {
      return false;  // unknown, or the end of the file
    }
  }
  header->shape.with_bias = header->bias >= 0;
  return seen.size() == 5;
}

// Room for count doubles from malloc's family, so that free releases it.
// A large array comes on memory of its own that the kernel may give as
// huge pages: every weight is written once, and faulting in each fresh
// 4 kB page costs more than reading the numbers on it.
double* AllocateWeights(std::size_t count) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t bytes = sizeof(double) * count;
  if (bytes < kHugePage / 8) return static_cast<double*>(std::malloc(bytes));
  const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = nullptr;
  if (posix_memalign(&memory, kHugePage, whole) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(memory, whole, MADV_HUGEPAGE);  // a request only: small pages otherwise
#endif
  return static_cast<double*>(memory);
}

// Reads count weights into a malloc'd array that grows with the weights
// read, so that a count the file does not back allocates little.
Malloced<double> ReadWeights(TokenReader* reader, std::size_t count) {
  constexpr std::size_t kFirstRoom = std::size_t{1} << 20;
  std::size_t room = count < kFirstRoom ? count : kFirstRoom;
  // One place more than room: malloc(0) may give nothing, which is no
  // failure.
  Malloced<double> weights(AllocateWeights(room + 1));
  if (!weights) return nullptr;
  std::size_t filled = 0;
  bool end = false;
  for (;;) {
    if (filled == room && room < count) {
      room = count - room < room ? count : 2 * room;
      void* grown = std::realloc(weights.get(), sizeof(double) * (room + 1));
      if (grown == nullptr) return nullptr;
      weights.release();
      weights.reset(static_cast<double*>(grown));
    }
    // The place beyond the last takes a weight too many.
    if (!reader->NextFinite(weights.get() + filled, &end)) break;
    if (filled == count) return nullptr;  // more weights than the header's
    ++filled;
  }
  // Stopped by the end of the file, not by a token refused.
  if (!end || filled != count) return nullptr;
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
  if (!weights) return nullptr;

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
