#include "feature_test_support.h"

#include <cmath>
#include <exception>
#include <random>

#include "extraction/gradients/matrix.h"

namespace feature_test {

namespace {

using M = Matrix<double>;

void GrayScale(const BMP& image, M& m) {
  for (int i = 0; i < m.n_rows; ++i) {
    for (int j = 0; j < m.n_cols; ++j) {
      const RGBApixel p = image.GetPixel(i, j);
      m(i, j, 0) = 0.299 * p.Red + 0.587 * p.Green + 0.114 * p.Blue;
    }
  }
}

void SobelX(const M& in, M& out, M& t) {
  const int R = in.n_rows, C = in.n_cols;
  for (int i = 1; i <= R - 2; ++i)
    for (int j = 0; j < C; ++j) t(i, j, 0) = 2 * in(i, j, 0) + (in(i - 1, j, 0) + in(i + 1, j, 0));
  for (int j = 0; j < C; ++j) {
    t(0, j, 0) = 2 * in(1, j, 0) + 2 * in(0, j, 0);
    t(R - 1, j, 0) = 2 * (in(R - 2, j, 0) + in(R - 1, j, 0));
  }
  for (int i = 0; i < R; ++i)
    for (int j = 1; j <= C - 2; ++j) out(i, j, 0) = t(i, j + 1, 0) - t(i, j - 1, 0);
  for (int i = 0; i < R; ++i) {
    out(i, 0, 0) = 0;
    out(i, C - 1, 0) = 0;
  }
}

void SobelY(const M& in, M& out, M& t) {
  const int R = in.n_rows, C = in.n_cols;
  for (int i = 1; i <= R - 2; ++i)
    for (int j = 0; j < C; ++j) t(i, j, 0) = in(i - 1, j, 0) - in(i + 1, j, 0);
  for (int j = 0; j < C; ++j) {
    t(0, j, 0) = 0;
    t(R - 1, j, 0) = 0;
  }
  for (int i = 0; i < R; ++i)
    for (int j = 1; j <= C - 2; ++j) out(i, j, 0) = 2 * t(i, j, 0) + (t(i, j + 1, 0) + t(i, j - 1, 0));
  for (int i = 0; i < R; ++i) {
    out(i, 0, 0) = 2 * (t(i, 1, 0) + t(i, 0, 0));
    out(i, C - 1, 0) = 2 * (t(i, C - 2, 0) + t(i, C - 1, 0));
  }
}

void Gradient(const M& gx, const M& gy, M& mag) {
  for (int i = 0; i < mag.n_rows; ++i) {
    for (int j = 0; j < mag.n_cols; ++j) {
      const std::int32_t x = static_cast<std::int32_t>(gx(i, j, 0));
      const std::int32_t y = static_cast<std::int32_t>(gy(i, j, 0));
      mag(i, j, 0) = x * x + y * y;
    }
  }
}

void Angle(const M& gx, const M& gy, M& dir) {
  for (int i = 0; i < dir.n_rows; ++i)
    for (int j = 0; j < dir.n_cols; ++j) dir(i, j, 0) = std::atan2(gy(i, j, 0), gx(i, j, 0));
}

struct Cell {
  int r0, c0, r1, c1;
};

std::vector<Cell> Cells() {
  std::vector<Cell> cells;
  for (int r = 3; r + 2 <= 27; r += 2)
    for (int c = 3; c + 2 <= 27; c += 2) cells.push_back({r, c, r + 2, c + 2});
  for (int r = 0; r + 3 <= 31; r += 3)
    for (int c = 0; c + 3 <= 31; c += 3) cells.push_back({r, c, r + 3, c + 3});
  for (int r = 0; r + 4 <= 31; r += 4)
    for (int c = 0; c + 4 <= 31; c += 4) cells.push_back({r, c, r + 4, c + 4});
  for (int r = 9; r + 1 <= 22; ++r)
    for (int c = 8; c <= 24; ++c) cells.push_back({r, c, r + 1, c});
  for (int r = 9; r <= 22; ++r)
    for (int c = 8; c + 1 <= 24; ++c) cells.push_back({r, c, r, c + 1});
  for (int r = 9; r + 2 <= 22; r += 2)
    for (int c = 8; c <= 24; ++c) cells.push_back({r, c, r + 2, c});
  for (int r = 9; r <= 22; ++r)
    for (int c = 8; c + 2 <= 24; c += 2) cells.push_back({r, c, r, c + 2});
  return cells;
}

void Histogram(const M& mag, const M& dir, const std::vector<Cell>& cells, std::vector<float>& buffer) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    for (int i = cells[k].r0; i <= cells[k].r1; ++i) {
      for (int j = cells[k].c0; j <= cells[k].c1; ++j) {
        const double theta = dir(i, j, 0);
        const double v = mag(i, j, 0);
        buffer.at(8 * k + ReferenceBin(theta)) = static_cast<float>(std::fabs(v));
      }
    }
  }
  for (std::size_t g = 0; g < buffer.size(); g += 8) {
    double s = 0;
    for (int b = 0; b < 8; ++b) s += static_cast<double>(buffer[g + b]) * static_cast<double>(buffer[g + b]);
    const float n = static_cast<float>(std::sqrt(s));
    if (s == 0) continue;
    for (int b = 0; b < 8; ++b) buffer[g + b] = buffer[g + b] / n;
  }
}

void Extract(const TDataSet& data_set, TFeatures* features) {
  if (data_set.empty()) return;
  const int H = data_set[0].first->TellHeight();
  const int W = data_set[0].first->TellWidth();
  M intensity(H, W), gx(H, W), gy(H, W), mag(H, W), dir(H, W), scratch(32, 32);
  const std::vector<Cell> cells = Cells();
  std::vector<float> buffer(cells.size() * 8, 0.0f);
  for (const auto& entry : data_set) {
    GrayScale(*entry.first, intensity);
    SobelX(intensity, gx, scratch);
    SobelY(intensity, gy, scratch);
    Gradient(gx, gy, mag);
    Angle(gx, gy, dir);
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    Histogram(mag, dir, cells, buffer);
    features->push_back({buffer, entry.second});
  }
}

}  // namespace

int ReferenceBin(double theta) {
  const double c = theta / (M_PI / 8);
  int d;
  if (c >= 0) {
    d = (static_cast<int>(std::floor(c)) + 1) / 2;
    if (d >= 4) d = -4;
  } else {
    d = (static_cast<int>(std::ceil(c)) - 1) / 2;
  }
  return 4 + d;
}

void ReferenceExtractFeatures(const TDataSet& data_set, TFeatures* features) {
  try {
    Extract(data_set, features);
  } catch (const std::string& text) {
    std::cout << "Error. " << text << std::endl << "Program will be terminated." << std::endl << std::endl;
    throw;
  } catch (const std::exception& error) {
    std::cout << "Fatal error. " << error.what() << std::endl << std::endl;
    throw std::exception(error);
  }
}

std::vector<NamedPattern> Patterns() {
  auto noise = [](unsigned seed) {
    return [seed](int x, int y) {
      std::minstd_rand random(seed * 1000003u + static_cast<unsigned>(x) * 131u + static_cast<unsigned>(y));
      random.discard(3);
      return RGBApixel{static_cast<std::uint8_t>(random() & 255), static_cast<std::uint8_t>(random() & 255),
                       static_cast<std::uint8_t>(random() & 255), 0};
    };
  };
  return {
      {"uniform", [](int, int) { return Gray(117); }},
      {"black", [](int, int) { return Gray(0); }},
      {"ramp_x", [](int x, int) { return Gray(8 * x); }},
      {"ramp_y", [](int, int y) { return Gray(7 * y); }},
      {"ramp_diagonal", [](int x, int y) { return Gray(4 * x + 3 * y); }},
      {"checkerboard", [](int x, int y) { return Gray((x + y) % 2 ? 255 : 0); }},
      {"big_checks", [](int x, int y) { return Gray((x / 3 + y / 3) % 2 ? 200 : 30); }},
      {"single_bright", [](int x, int y) { return Gray(x == 9 && y == 14 ? 255 : 0); }},
      {"disc", [](int x, int y) { return Gray((x - 14) * (x - 14) + (y - 12) * (y - 12) < 60 ? 220 : 20); }},
      {"colour_bands", [](int x, int y) {
         return RGBApixel{static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 5),
                          static_cast<std::uint8_t>((x * y) % 256), 77};
       }},
      {"noise_1", noise(1)},
      {"noise_2", noise(2)},
      {"noise_3", noise(3)},
  };
}

}  // namespace feature_test
