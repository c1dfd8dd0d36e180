// The walk reads Huffman codes through a 64-bit bit buffer and tables indexed
// by the next kFastBits bits; the rare longer codes are read a bit at a time.
// It runs over every compressed byte of a save, so the literal path, by far
// the commonest in a photograph, is kept short: one refill check, one lookup.
#include "image/DeflateJoin.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace punctara {

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kFastBits = 12;
constexpr std::uint32_t kAdlerBase = 65521;

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // At least 56 bits are buffered afterwards; past the end they read as 0.
  void Refill() {
    if (bytes_.size() - std::min(next_, bytes_.size()) >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes_.data() + next_, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      buffer_ |= word << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56) {
      if (next_ < bytes_.size()) buffer_ |= std::uint64_t{bytes_[next_]} << count_;
      ++next_;
      count_ += 8;
    }
  }
  std::uint32_t Peek(int bits) const { return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << bits) - 1)); }
  void Drop(int bits) {
    buffer_ >>= bits;
    count_ -= static_cast<unsigned>(bits);
  }
  std::uint32_t Take(int bits) {
    const std::uint32_t v = Peek(bits);
    Drop(bits);
    return v;
  }
  int Buffered() const { return static_cast<int>(count_); }
  // Bits read so far, counted from the start.
  std::uint64_t Position() const { return static_cast<std::uint64_t>(next_) * 8 - count_; }
  std::uint64_t Length() const { return static_cast<std::uint64_t>(bytes_.size()) * 8; }
  // Moves to a whole byte, as stored blocks begin their data.
  void SeekByte(std::size_t byte) {
    next_ = byte;
    buffer_ = 0;
    count_ = 0;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;  // the next byte to buffer; past the end once zeros are read
  std::uint64_t buffer_ = 0;
  unsigned count_ = 0;
};

// A canonical Huffman code: a table indexed by the next kFastBits bits, whose
// entry holds the bits to drop (bits 0-3), the literals they hold (bits 4-5:
// one, or two where both codes fit, which on a photograph is most of the
// time; 0 for any other symbol) and the symbol (bits 6 on), or is 0 where a
// longer code or none begins; and the counts and sorted symbols that read
// the longer codes. Literals thus take no branch of their own.
class HuffmanCode {
 public:
  static constexpr std::uint32_t kLiterals = 3u << 4;
  static constexpr int kSymbolShift = 6;

  // False when the lengths over-subscribe the code. An incomplete code is
  // allowed, as deflate allows it for a single distance code.
  bool Build(const std::uint8_t* lengths, int symbols, bool pairLiterals) {
    counts_.fill(0);
    for (int s = 0; s < symbols; ++s) ++counts_[lengths[s]];
    counts_[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      left = (left << 1) - counts_[len];
      if (left < 0) return false;
    }
    std::array<int, kMaxCodeBits + 2> offsets{};
    for (int len = 1; len <= kMaxCodeBits; ++len) offsets[len + 1] = offsets[len] + counts_[len];
    std::array<std::uint32_t, kMaxCodeBits + 1> next{};
    std::uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      code = (code + counts_[len - 1]) << 1;
      next[len] = code;
    }
    fast_.fill(0);
    for (int s = 0; s < symbols; ++s) {
      const int len = lengths[s];
      if (len == 0) continue;
      sorted_[offsets[len]++] = static_cast<std::uint16_t>(s);
      const std::uint32_t c = next[len]++;
      if (len > kFastBits) continue;
      std::uint32_t reversed = 0;
      for (int i = 0; i < len; ++i) reversed |= ((c >> i) & 1u) << (len - 1 - i);
      const auto entry = static_cast<std::uint32_t>(s << kSymbolShift | (s < 256 ? 1 << 4 : 0) | len);
      for (std::uint32_t k = reversed; k < (1u << kFastBits); k += 1u << len) fast_[k] = entry;
    }
    if (pairLiterals) {
      // The second code's bits are the first's index shifted down; they are
      // all real bits when both lengths fit in the index.
      // Downwards, so the entry read second is not yet a pair.
      for (std::uint32_t k = (1u << kFastBits); k-- > 0;) {
        const std::uint32_t first = fast_[k];
        if ((first & kLiterals) == 0) continue;
        const int len1 = static_cast<int>(first & 15);
        const std::uint32_t second = fast_[k >> len1];
        if ((second & kLiterals) == 0) continue;
        const int len = len1 + static_cast<int>(second & 15);
        if (len <= kFastBits) fast_[k] = 2u << 4 | static_cast<std::uint32_t>(len);
      }
    }
    return true;
  }

  // The next entry (see the class).
  std::uint32_t Lookup(const BitReader& in) const { return fast_[in.Peek(kFastBits)]; }

  // The next symbol, or -1 for bits that begin no code. Needs kMaxCodeBits
  // bits buffered. Not for tables built with pairs.
  int Decode(BitReader& in) const {
    const std::uint32_t entry = Lookup(in);
    if (entry != 0) {
      in.Drop(static_cast<int>(entry & 15));
      return static_cast<int>(entry >> kSymbolShift);
    }
    return DecodeLong(in);
  }

  // Bit by bit, as the code is defined: the first bit read is the code's
  // most significant.
  int DecodeLong(BitReader& in) const {
    const std::uint32_t bits = in.Peek(kMaxCodeBits);
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      code |= static_cast<int>((bits >> (len - 1)) & 1u);
      const int count = counts_[len];
      if (code - first < count) {
        in.Drop(len);
        return sorted_[index + code - first];
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  std::array<std::uint32_t, 1u << kFastBits> fast_{};
  std::array<int, kMaxCodeBits + 1> counts_{};
  std::array<std::uint16_t, 288> sorted_{};
};

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct BlockCodes {
  HuffmanCode Literals;
  HuffmanCode Distances;
};

bool ReadFixedCodes(BlockCodes& codes) {
  std::uint8_t lengths[288 + 30];
  std::memset(lengths, 8, 144);
  std::memset(lengths + 144, 9, 112);
  std::memset(lengths + 256, 7, 24);
  std::memset(lengths + 280, 8, 8);
  std::memset(lengths + 288, 5, 30);
  return codes.Literals.Build(lengths, 288, true) && codes.Distances.Build(lengths + 288, 30, false);
}

bool ReadDynamicCodes(BitReader& in, BlockCodes& codes) {
  in.Refill();
  const int literals = static_cast<int>(in.Take(5)) + 257;
  const int distances = static_cast<int>(in.Take(5)) + 1;
  const int lengthCodes = static_cast<int>(in.Take(4)) + 4;
  if (literals > 286 || distances > 30) return false;
  std::uint8_t codeLengths[19] = {};
  for (int i = 0; i < lengthCodes; ++i) {
    in.Refill();
    codeLengths[kLengthOrder[i]] = static_cast<std::uint8_t>(in.Take(3));
  }
  HuffmanCode lengthCode;
  if (!lengthCode.Build(codeLengths, 19, false)) return false;
  std::uint8_t lengths[286 + 30] = {};
  const int total = literals + distances;
  for (int i = 0; i < total;) {
    in.Refill();
    const int symbol = lengthCode.Decode(in);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    int repeat = 0;
    std::uint8_t value = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[i - 1];
      repeat = 3 + static_cast<int>(in.Take(2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(in.Take(3));
    } else {
      repeat = 11 + static_cast<int>(in.Take(7));
    }
    if (i + repeat > total) return false;
    std::memset(lengths + i, value, static_cast<std::size_t>(repeat));
    i += repeat;
  }
  if (lengths[256] == 0) return false;  // a block must be able to end
  return codes.Literals.Build(lengths, literals, true) && codes.Distances.Build(lengths + literals, distances, false);
}

// Reads one Huffman-coded block's symbols up to its end code.
bool SkipCodedBlock(BitReader& in, const BlockCodes& codes, std::uint64_t& expanded) {
  for (;;) {
    // Enough for a length, its extra bits, a distance and its extra bits.
    if (in.Buffered() < 48) {
      in.Refill();
      if (in.Position() > in.Length()) return false;
    }
    const std::uint32_t entry = codes.Literals.Lookup(in);
    if (entry & HuffmanCode::kLiterals) {
      in.Drop(static_cast<int>(entry & 15));
      expanded += (entry & HuffmanCode::kLiterals) >> 4;
      continue;
    }
    int symbol;
    if (entry != 0) {
      in.Drop(static_cast<int>(entry & 15));
      symbol = static_cast<int>(entry >> HuffmanCode::kSymbolShift);
    } else {
      symbol = codes.Literals.DecodeLong(in);
      if (symbol < 0) return false;
      if (symbol < 256) {
        ++expanded;
        continue;
      }
    }
    if (symbol == 256) return true;
    const int length = symbol - 257;
    if (length >= 29) return false;
    expanded += kLengthBase[length] + in.Take(kLengthExtra[length]);
    const int distance = codes.Distances.Decode(in);
    if (distance < 0 || distance >= 30) return false;
    in.Drop(kDistanceExtra[distance]);
  }
}

}  // namespace

std::optional<DeflateEnds> FindDeflateEnds(std::span<const std::uint8_t> stream) {
  BitReader in(stream);
  BlockCodes codes;
  DeflateEnds ends;
  for (;;) {
    in.Refill();
    const std::uint64_t start = in.Position();
    const bool final = in.Take(1) != 0;
    const std::uint32_t type = in.Take(2);
    if (type == 0) {
      const std::uint64_t byte = (in.Position() + 7) / 8;
      if (byte + 4 > stream.size()) return std::nullopt;
      const std::uint32_t length = stream[byte] | stream[byte + 1] << 8;
      const std::uint32_t check = stream[byte + 2] | stream[byte + 3] << 8;
      if ((length ^ check) != 0xFFFF || byte + 4 + length > stream.size()) return std::nullopt;
      in.SeekByte(static_cast<std::size_t>(byte + 4 + length));
      ends.Expanded += length;
    } else if (type == 3 || !(type == 1 ? ReadFixedCodes(codes) : ReadDynamicCodes(in, codes)) ||
               !SkipCodedBlock(in, codes, ends.Expanded)) {
      return std::nullopt;
    }
    if (in.Position() > in.Length()) return std::nullopt;
    if (final) {
      ends.FinalBlockBit = start;
      ends.EndBit = in.Position();
      return ends;
    }
  }
}

void OpenDeflateEnd(std::vector<std::uint8_t>& stream, const DeflateEnds& ends) {
  stream.resize((ends.EndBit + 7) / 8);
  stream[ends.FinalBlockBit / 8] &= static_cast<std::uint8_t>(~(1u << (ends.FinalBlockBit % 8)));
  const unsigned used = ends.EndBit % 8;  // bits of the last byte in use; 0 when it is full
  if (used != 0) stream.back() &= static_cast<std::uint8_t>((1u << used) - 1);
  // The empty stored block's three header bits, all 0, go into the last
  // byte's free bits when three are free, else into a byte of their own; then
  // its length 0 and the length's complement, from the next byte on.
  if (used == 0 || used > 5) stream.push_back(0);
  for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) stream.push_back(b);
}

void AppendStoredDeflate(std::vector<std::uint8_t>& stream, std::span<const std::uint8_t> data, bool last) {
  constexpr std::size_t kMaxStored = 65535;
  std::size_t done = 0;
  do {
    const std::size_t n = std::min(kMaxStored, data.size() - done);
    const bool final = last && done + n == data.size();
    const auto length = static_cast<std::uint16_t>(n);
    const auto check = static_cast<std::uint16_t>(~length);
    for (int b : {final ? 1 : 0, length & 0xFF, length >> 8, check & 0xFF, check >> 8})
      stream.push_back(static_cast<std::uint8_t>(b));
    stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(done),
                  data.begin() + static_cast<std::ptrdiff_t>(done + n));
    done += n;
  } while (done < data.size());
}

std::uint32_t Adler32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
  const std::uint64_t rem = secondLength % kAdlerBase;
  std::uint64_t a = first & 0xFFFF;
  std::uint64_t b = (rem * a) % kAdlerBase;
  a += (second & 0xFFFF) + kAdlerBase - 1;
  b += (first >> 16) + (second >> 16) + kAdlerBase - rem;
  a %= kAdlerBase;
  b %= kAdlerBase;
  return static_cast<std::uint32_t>(b << 16 | a);
}

}  // namespace punctara
