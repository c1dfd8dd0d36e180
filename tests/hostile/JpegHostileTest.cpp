// Hostile JPEG files through Open image: real files cut right after each of
// their markers and right after each segment, declared sizes libjpeg or the
// reader refuse, and colour layouts of two and four components. What libjpeg
// decodes with warnings must open at full size; what it stops on must end in
// its exact "JPEG error #N" with the picture untouched.
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "HostileHelpers.h"
#include "JpegSegments.h"
#include "image/ImageFiles.h"
#include "support/JpegFixture.h"

namespace punctara::hostile {
namespace {

constexpr int kWidth = 48, kHeight = 32;

bool IsFrame(std::uint8_t code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

struct Outcome {
  std::string message;  // "no error" when the cut file decodes
  bool failsInHeader = false;
};

// What libjpeg makes of the first `cut` bytes. It reads past the end as an
// end-of-image marker (0xFF 0xD9), so:
// - a cut between segments, before any scan has started, ends the header
//   at that marker: #50 (no image) before a frame header, #58 (frame without
//   scan) after one;
// - a cut inside a segment makes libjpeg read 0xFF 0xD9 as the segment's
//   length and contents: a quantisation table with index 15 (#30), a frame
//   or scan header of the wrong length (#9), a Huffman table with too many
//   codes (#28); application segments are skipped, so the cut counts as a
//   cut between segments;
// - once the first scan header is complete, missing data is only warned
//   about and the picture decodes, except where the cut falls inside a later
//   scan's Huffman table or header: decoding then stops with #28 or #9 after
//   the header was read.
Outcome Expected(const std::vector<JpegSegment>& segments, std::size_t cut) {
  bool sawFrame = false, scanStarted = false;
  for (const JpegSegment& s : segments) {
    if (s.End <= cut) {
      sawFrame = sawFrame || IsFrame(s.Code);
      scanStarted = scanStarted || s.Code == 0xDA;
      continue;
    }
    if (s.Start + 2 <= cut) {
      const char* inside = s.Code == 0xDB                      ? "JPEG error #30"
                           : IsFrame(s.Code) || s.Code == 0xDA ? "JPEG error #9"
                           : s.Code == 0xC4                    ? "JPEG error #28"
                                                               : nullptr;
      if (inside != nullptr) return {inside, !scanStarted};
    }
    break;
  }
  if (scanStarted) return {"no error", false};
  return {sawFrame ? "JPEG error #58" : "JPEG error #50", true};
}

// Opens `bytes` as x.jpg over an opened picture and over a picture never
// opened, and checks the outcome and what each picture holds afterwards.
void ExpectOpen(const ScratchFolder& folder, const Bytes& bytes, const Outcome& expected, std::int32_t width,
                std::int32_t height) {
  const std::string path = folder / "x.jpg";
  WriteBytes(path, bytes);
  Picture opened = OpenedPicture();
  const Bitmap shown = opened.Peek();
  const PictureState before = StateOf(opened);
  Picture fresh;
  EXPECT_EQ(MessageOf([&] { OpenImageInto(opened, path); }), expected.message);
  EXPECT_EQ(MessageOf([&] { OpenImageInto(fresh, path); }), expected.message);
  if (expected.message == "no error") {
    EXPECT_EQ(opened.Peek().Width(), width);
    EXPECT_EQ(opened.Peek().Height(), height);
    EXPECT_EQ(opened.Peek().BitsPerPixel(), 24);
    EXPECT_EQ(StateOf(fresh), StateOf(opened));
    return;
  }
  EXPECT_EQ(StateOf(opened), before);
  EXPECT_TRUE(opened.Peek().SharesPixelsWith(shown));
  // A header libjpeg refuses leaves a never-opened picture empty; a failure in
  // decoding comes after the picture was asked for its bitmap, which is then 0 x 0.
  EXPECT_EQ(fresh.IsEmpty(), expected.failsInHeader);
  EXPECT_TRUE(fresh.Peek().IsEmpty());
}

TEST(JpegHostileTest, FileCutAfterEachMarkerAndEachSegment) {
  const struct {
    const char* name;
    test::JpegSettings settings;
  } fixtures[] = {
      {"baseline colour", {}},
      {"progressive colour", {3, JCS_RGB, 90, true, true}},
      {"baseline grey", {1, JCS_GRAYSCALE}},
  };
  ScratchFolder folder;
  for (const auto& f : fixtures) {
    const int components = f.settings.components;
    const Bytes file = test::MakeJpeg(kWidth, kHeight, f.settings, [components](int x, int y, JSAMPLE* p) {
      for (int i = 0; i < components; ++i) p[i] = static_cast<JSAMPLE>(x * 5 + y * 3 + i * 40);
    });
    const std::vector<JpegSegment> segments = JpegSegments(file);
    ASSERT_GE(segments.size(), 6u) << f.name;
    ASSERT_EQ(segments.back().Code, 0xD9) << f.name;
    {
      SCOPED_TRACE(std::string(f.name) + ", only the first byte");
      ExpectOpen(folder, Bytes(file.begin(), file.begin() + 1), {"JPEG error #52", true}, kWidth, kHeight);
    }
    for (const JpegSegment& s : segments) {
      std::vector<std::size_t> cuts = {s.Start + 2};
      if (s.End != s.Start + 2) cuts.push_back(s.End);
      for (const std::size_t cut : cuts) {
        char marker[8];
        std::snprintf(marker, sizeof marker, "0x%02X", s.Code);
        SCOPED_TRACE(std::string(f.name) + ", " + std::to_string(cut) + " bytes, up to " +
                     (cut == s.End ? "the end of the segment of " : "the marker ") + marker);
        ExpectOpen(folder, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)),
                   Expected(segments, cut), kWidth, kHeight);
      }
    }
  }
}

// The byte offset of the frame header of `bytes`.
std::size_t Frame(const Bytes& bytes) {
  for (const JpegSegment& s : JpegSegments(bytes))
    if (IsFrame(s.Code)) return s.Start;
  ADD_FAILURE() << "no frame header";
  return 0;
}

// `bytes` with its frame header's field at `offset` (from the 0xFF) replaced.
Bytes WithFrameField(Bytes bytes, std::size_t offset, std::initializer_list<std::uint8_t> value) {
  std::size_t at = Frame(bytes) + offset;
  for (std::uint8_t v : value) bytes[at++] = v;
  return bytes;
}

Bytes WithAdobeTransform(Bytes bytes, std::uint8_t transform) {
  for (const JpegSegment& s : JpegSegments(bytes))
    if (s.Code == 0xEE) bytes[s.Start + 15] = transform;
  return bytes;
}

TEST(JpegHostileTest, DeclaredSizesAndComponentLayouts) {
  const Bytes colour =
      test::MakeJpeg(16, 16, {}, [](int x, int, JSAMPLE* p) { p[0] = p[1] = p[2] = static_cast<JSAMPLE>(x * 16); });
  const auto cmykPixels = [](int x, int, JSAMPLE* p) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<JSAMPLE>(x * 8 + i * 40);
  };
  test::JpegSettings plainCmyk{4, JCS_CMYK};
  plainCmyk.adobeMarker = false;
  const Bytes adobeCmyk = test::MakeJpeg(16, 16, {4, JCS_CMYK}, cmykPixels);
  // Frame header fields, from its 0xFF: precision at 4, height at 5, width
  // at 7, then each component's id, sampling factors and table.
  const struct {
    const char* name;
    Bytes bytes;
    Outcome outcome;
  } rows[] = {
      {"65535 wide, past libjpeg's largest side",
       WithFrameField(colour, 5, {0x00, 0x01, 0xFF, 0xFF}),
       {"JPEG error #40", true}},
      {"0 lines, the height left to a marker that never comes",
       WithFrameField(colour, 5, {0x00, 0x00}),
       {"JPEG error #31", true}},
      {"sampling factors of 0", WithFrameField(colour, 11, {0x00}), {"JPEG error #16", true}},
      {"12-bit samples", WithFrameField(colour, 4, {12}), {"JPEG error #13", true}},
      {"two components: no colour conversion exists",
       test::MakeJpeg(16, 16, {2, JCS_UNKNOWN}, [](int x, int, JSAMPLE* p) { p[0] = p[1] = static_cast<JSAMPLE>(x); }),
       {"JPEG error #25", false}},
      {"four components, Adobe's inverted CMYK", adobeCmyk, {"no error", false}},
      {"four components, plain CMYK", test::MakeJpeg(16, 16, plainCmyk, cmykPixels), {"no error", false}},
      {"four components marked YCCK", WithAdobeTransform(adobeCmyk, 2), {"no error", false}},
  };
  ScratchFolder folder;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectOpen(folder, row.bytes, row.outcome, 16, 16);
  }
}

TEST(JpegHostileTest, LegalFlatPictureOfAnySizeDecodesWithoutWarnings) {
  // The builder of the large legal JPEG used by the memory tests, checked at
  // a size that is cheap to decode: every pixel grey 128 and no warning.
  const Bytes headers = test::MakeJpeg(16, 16, {}, [](int, int, JSAMPLE* p) { p[0] = p[1] = p[2] = 128; });
  const Bytes flat = FlatGreyJpeg(headers, 200, 72);
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, flat.data(), flat.size());
  ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&d);
  ASSERT_EQ(d.output_width, 200u);
  ASSERT_EQ(d.output_height, 72u);
  std::vector<JSAMPLE> row(200 * 3);
  std::size_t off = 0;
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&d, rows, 1);
    for (JSAMPLE v : row) off += v != 128;
  }
  jpeg_finish_decompress(&d);
  EXPECT_EQ(err.num_warnings, 0);
  EXPECT_EQ(off, 0u);
  jpeg_destroy_decompress(&d);
}

}  // namespace
}  // namespace punctara::hostile
