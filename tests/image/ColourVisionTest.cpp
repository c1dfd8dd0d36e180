// How far apart the class colours stay for eyes with a colour-vision
// deficiency: each colour is seen through Machado, Oliveira and Fernandes'
// (2009) simulation at full severity, in linear sRGB, and pairs are compared
// by CIEDE2000 in CIELAB (D65). The test prints every pair's difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "image/MarkerLook.h"

namespace punctara {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Row i of the matrix gives output channel i as a weighted sum of linear red, green and blue.
struct Vision {
  const char* name;
  Matrix simulate;
};

// The tests below pick entries by index, so the order matters: 0 is normal, 1 protanopia, 2
// deuteranopia. Each matrix row sums to 1 within rounding, which keeps greys grey; the first row
// of protanopia gives 0.152286 + 1.052583 - 0.204868 = 1.000001.
const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

struct Lab {
  double L, a, b;
};

// Undoes the sRGB curve, since the matrices and the XYZ sums below hold for linear light only. 0
// stays 0 and 255 becomes 1, but 128 becomes about 0.216 instead of 0.5.
double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Lab Seen(Colour colour, const Matrix& simulate) {
  const std::array<double, 3> in = {Linear(RedOf(colour)), Linear(GreenOf(colour)), Linear(BlueOf(colour))};
  std::array<double, 3> rgb{};
  for (int i = 0; i < 3; ++i) {
    double sum = 0;
    for (int j = 0; j < 3; ++j) sum += simulate[i][j] * in[j];
    // Negative weights can push a channel out of range: pure blue under protanopia gives red
    // -0.204868 and blue 1.051998, which become 0 and 1.
    rgb[i] = std::clamp(sum, 0.0, 1.0);
  }
  const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
  const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
  // The cube root is too steep near zero, so a straight line takes over below about 0.0089 and
  // meets it there. For white each ratio to the D65 white point is 1, which gives L = 100 and a =
  // b = 0.
  const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

double Ciede2000(const Lab& p, const Lab& q) {
  const double pow25 = std::pow(25.0, 7);
  const double cMean = (std::hypot(p.a, p.b) + std::hypot(q.a, q.b)) / 2;
  // Stretches the a axis for colours near grey. With a mean chroma of 0 the factor 1 + g is 1.5,
  // and it falls towards 1 as chroma grows. The constant term keeps the division defined at zero.
  const double g = 0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + pow25)));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double c1 = std::hypot(a1, p.b), c2 = std::hypot(a2, q.b);
  // Hue in degrees from 0 up to 360. A grey has no hue and gets 0, which the mean hue below relies
  // on.
  const auto hue = [](double b, double a, double c) {
    return c == 0 ? 0.0 : std::fmod(Degrees(std::atan2(b, a)) + 360, 360);
  };
  const double h1 = hue(p.b, a1, c1), h2 = hue(q.b, a2, c2);
  double dh = 0;
  if (c1 * c2 != 0) {
    // Takes the short way round the circle: from 350 to 10 the plain difference is -340, which
    // becomes 20.
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dL = q.L - p.L, dC = c2 - c1;
  const double dH = 2 * std::sqrt(c1 * c2) * std::sin(Radians(dh / 2));
  const double lMean = (p.L + q.L) / 2, cpMean = (c1 + c2) / 2;
  // If either colour is grey its hue is 0, so the plain sum is already the hue of the other one
  // and must not be halved.
  double hMean = h1 + h2;
  if (c1 * c2 != 0) {
    // Hues more than 180 apart are averaged across zero: 350 and 10 give 0, while 300 and 20 give
    // 340. A plain mean would land on the opposite side of the circle.
    if (std::abs(h1 - h2) <= 180)
      hMean = (h1 + h2) / 2;
    else
      hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(Radians(hMean - 30)) + 0.24 * std::cos(Radians(2 * hMean)) +
                   0.32 * std::cos(Radians(3 * hMean + 6)) - 0.20 * std::cos(Radians(4 * hMean - 63));
  const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
  const double rc = 2 * std::sqrt(std::pow(cpMean, 7) / (std::pow(cpMean, 7) + pow25));
  const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
  const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
  // Couples the chroma and hue differences for blues. The angle peaks at 30 degrees for a mean hue
  // of 275 and fades quickly on both sides.
  const double rt = -std::sin(Radians(2 * dTheta)) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

double Difference(Colour p, Colour q, const Vision& vision) {
  return Ciede2000(Seen(p, vision.simulate), Seen(q, vision.simulate));
}

TEST(ColourVision, Ciede2000MatchesPublishedPairs) {
  // Sharma, Wu and Dalal's test data, pairs 1, 7 and 17.
  EXPECT_NEAR(Ciede2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
  // The first colour is a pure grey, so this pair runs through the branches for zero chroma.
  EXPECT_NEAR(Ciede2000({50, 0, 0}, {50, -1, 2}), 2.3669, 1e-4);
  EXPECT_NEAR(Ciede2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
}

TEST(ColourVision, StandardRedAndGreenMeetForRedGreenDeficiencies) {
  // Why the safe set exists: the standard red and green, 72 apart for normal
  // vision, come within 8 and 16 under protanopia and deuteranopia.
  const Colour red = kClassColours[0], green = kClassColours[1];
  EXPECT_NEAR(Difference(red, green, kVisions[0]), 72.2, 0.1);
  EXPECT_NEAR(Difference(red, green, kVisions[1]), 7.7, 0.1);
  EXPECT_NEAR(Difference(red, green, kVisions[2]), 15.7, 0.1);
}

TEST(ColourVision, EverySafePairStaysAtLeast20ApartForEveryVision) {
  for (const Vision& vision : kVisions) {
    std::string line = vision.name;
    for (int i = 0; i < kClassCount; ++i)
      for (int j = i + 1; j < kClassCount; ++j) {
        // The inner loop starts at i + 1, so each pair is compared once and no colour is compared
        // with itself.
        const double d = Difference(kSafeClassColours[static_cast<std::size_t>(i)],
                                    kSafeClassColours[static_cast<std::size_t>(j)], vision);
        char pair[32];
        std::snprintf(pair, sizeof pair, " %c-%c %.1f", kClassLetters[static_cast<std::size_t>(i)],
                      kClassLetters[static_cast<std::size_t>(j)], d);
        line += pair;
        // EXPECT lets the loops go on after a failure, so the printed line still lists every pair.
        EXPECT_GE(d, 20.0) << vision.name << " " << kClassLetters[static_cast<std::size_t>(i)] << "-"
                           << kClassLetters[static_cast<std::size_t>(j)];
      }
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace
}  // namespace punctara
