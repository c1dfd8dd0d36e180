// Joins raw deflate streams that were compressed independently, on several
// threads, into one stream, as a PNG's single zlib stream must be: every part
// but the last has its final-block flag cleared and is closed by an empty
// stored block, which brings the joined stream to a byte boundary where the
// next part begins. libdeflate compresses whole buffers only and says nothing
// of where its last block lies, so a part's blocks are walked to find it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace punctara {

// Where a complete raw deflate stream's last block begins and where its last
// bit lies, counted in bits from the first byte's least significant bit (the
// order deflate packs its bits in), and how many bytes the stream expands to.
struct DeflateEnds {
  std::uint64_t FinalBlockBit = 0;
  std::uint64_t EndBit = 0;
  std::uint64_t Expanded = 0;
};

// Reads the stream's block headers and codes without producing its data.
// Returns nothing when the bytes do not hold one complete deflate stream.
std::optional<DeflateEnds> FindDeflateEnds(std::span<const std::uint8_t> stream);

// Makes a complete stream whose ends are `ends` the opening of a longer one:
// drops any bytes past its last bit, clears its final-block flag and appends
// an empty stored block, after which the next stream may follow at once.
void OpenDeflateEnd(std::vector<std::uint8_t>& stream, const DeflateEnds& ends);

// Appends `data` as stored (uncompressed) blocks, the last of them final when
// `last`: the way to carry a part whose compressed form could not be walked.
void AppendStoredDeflate(std::vector<std::uint8_t>& stream, std::span<const std::uint8_t> data, bool last);

// The Adler-32 checksum of two pieces of data one after the other, from the
// checksums of each (the first's computed from 1, as zlib starts) and the
// second's length.
std::uint32_t Adler32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);

}  // namespace punctara
