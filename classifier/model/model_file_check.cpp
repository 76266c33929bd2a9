#include "classifier/model/model_file_check.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// Reads the bytes the way load_model does: white-space separated tokens, the
// header up to "w", then the weights.
class TokenReader {
 public:
  explicit TokenReader(const std::string& bytes) : bytes_(bytes) {}

  // The next token, or "" at the end. A token that load_model would not read
  // in one piece (longer than 80 characters) or would read shorter than it is
  // (a NUL inside) comes back as kBroken, which is neither a key nor a number.
  std::string Next() {
    while (at_ < bytes_.size() && IsSpace(bytes_[at_])) ++at_;
    std::string token;
    while (at_ < bytes_.size() && !IsSpace(bytes_[at_])) {
      if (token.size() == 80 || bytes_[at_] == '\0') return kBroken;
      token.push_back(bytes_[at_++]);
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

  // Whether the next token is a floating-point number, as NextDouble tells,
  // without making it a string: the plain decimal form, which a model file
  // holds, is recognised here; any other form goes through NextDouble.
  bool SkipDouble() {
    while (at_ < bytes_.size() && IsSpace(bytes_[at_])) ++at_;
    const std::size_t start = at_;
    while (at_ < bytes_.size() && !IsSpace(bytes_[at_])) ++at_;
    if (at_ - start <= 80 && IsPlainDecimal(bytes_.data() + start, bytes_.data() + at_)) {
      return true;
    }
    at_ = start;
    double ignored = 0;
    return NextDouble(&ignored);
  }

  // The next token as a floating-point number (out of range is fine: the
  // loader reads it as infinity or zero too).
  bool NextDouble(double* value) {
    const std::string token = Next();
    if (token.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size();
  }

 private:
  // isspace in the C locale, which the programs never leave.
  static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // [+-] digits [. digits] [(e|E) [+-] digits], with a digit before the
  // exponent: all of it is what strtod reads.
  static bool IsPlainDecimal(const char* at, const char* end) {
    if (at != end && (*at == '+' || *at == '-')) ++at;
    bool digits = false;
    for (; at != end && IsDigit(*at); ++at) digits = true;
    if (at != end && *at == '.') {
      for (++at; at != end && IsDigit(*at); ++at) digits = true;
    }
    if (!digits) return false;
    if (at != end && (*at == 'e' || *at == 'E')) {
      ++at;
      if (at != end && (*at == '+' || *at == '-')) ++at;
      if (at == end || !IsDigit(*at)) return false;
      while (at != end && IsDigit(*at)) ++at;
    }
    return at == end;
  }

  const std::string& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

bool ModelFileIsSound(const std::string& bytes) {
  const std::uintmax_t file_size = bytes.size();
  TokenReader reader(bytes);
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
  for (std::uintmax_t i = 0; i < weights; ++i) {
    if (!reader.SkipDouble()) return false;
  }
  return reader.Next().empty();
}
