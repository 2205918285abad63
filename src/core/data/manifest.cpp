#include "data/manifest.h"

#include "data/csv.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace tavo {
namespace {

constexpr std::string_view kMagic = "TAVO-MANIFEST,1";
// A manifest larger than this is not one.
constexpr std::size_t kMaxManifestBytes = 1 << 20;

// The CRC-32 (IEEE) tables for eight bytes at a time: [0] is the usual
// byte table, [k] the effect of a byte followed by k zero bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
const CrcTables& CrcTable() {
  static const CrcTables tables = [] {
    CrcTables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
      for (std::size_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
  }();
  return tables;
}

std::uint32_t Little32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::string Hex(std::uint64_t value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  }
  return out;
}

// FNV-1a over the file lines: the set's version.
std::string Digest(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return Hex(h, 16);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

template <class T>
std::optional<T> Number(std::string_view text, int base = 10) {
  T value{};
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct Entry {
  std::string name;
  std::uint64_t bytes = 0;
  long long records = 0;
  std::uint32_t crc = 0;
};

std::string FileLine(const std::string& name, std::string_view bytes) {
  return "file," + name + "," + std::to_string(bytes.size()) + "," +
         std::to_string(ManifestRecordCount(name, bytes)) + "," + Hex(Crc32(bytes), 8) + "\n";
}

// A file name the loader may open: no separators, nothing that steps out
// of the data directory.
bool PlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {

// The CRC register over n bytes (n a multiple of 16, at least 64) by
// carry-less multiplication: four 128-bit lanes folded forward 64 bytes a
// step, folded into one, then 16 bytes a step, and reduced to 32 bits
// (Barrett). The constants are powers of x modulo the reflected CRC-32
// polynomial: x^(4*128+32) and x^(4*128-32) for the 64-byte step,
// x^(128+32) and x^(128-32) for the 16-byte step, x^64 for the last 64
// bits, then the polynomial and its Barrett quotient.
#define TAVO_FOLD_TARGET [[gnu::target("pclmul,sse4.1")]]

TAVO_FOLD_TARGET inline __m128i Load16(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x carried forward over 128 bits (or 512 with the 64-byte constants) and
// added to the next block.
TAVO_FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

TAVO_FOLD_TARGET std::uint32_t CrcFolded(const unsigned char* p, std::size_t n, std::uint32_t c) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  __m128i x1 = _mm_xor_si128(Load16(p), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x2 = Load16(p + 16), x3 = Load16(p + 32), x4 = Load16(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; p += 64, n -= 64) {
    x1 = Fold(x1, k1k2, Load16(p));
    x2 = Fold(x2, k1k2, Load16(p + 16));
    x3 = Fold(x3, k1k2, Load16(p + 32));
    x4 = Fold(x4, k1k2, Load16(p + 48));
  }
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; n >= 16; p += 16, n -= 16) x1 = Fold(x1, k3k4, Load16(p));
  // 128 bits to 64.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
  // Barrett reduction to 32 bits.
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), poly, 0x00);
  x1 = _mm_xor_si128(x1, q);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

#undef TAVO_FOLD_TARGET

bool CanFold() {
  static const bool can = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return can;
}

}  // namespace
#endif

std::uint32_t Crc32(std::string_view bytes) {
  const CrcTables& t = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // The whole 16-byte blocks of a long text by carry-less multiplication
  // where the processor has it; the rest below.
  if (n >= 256 && CanFold()) {
    const std::size_t blocks = n & ~std::size_t{15};
    c = CrcFolded(p, blocks, c);
    p += blocks;
    n -= blocks;
  }
#endif
  // Eight bytes per step (the data set's files are read whole at start).
  for (; n >= 8; n -= 8, p += 8) {
    const std::uint32_t one = Little32(p) ^ c;
    const std::uint32_t two = Little32(p + 4);
    c = t[7][one & 0xFF] ^ t[6][(one >> 8) & 0xFF] ^ t[5][(one >> 16) & 0xFF] ^ t[4][one >> 24] ^
        t[3][two & 0xFF] ^ t[2][(two >> 8) & 0xFF] ^ t[1][(two >> 16) & 0xFF] ^ t[0][two >> 24];
  }
  for (; n > 0; --n, ++p) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

long long ManifestRecordCount(std::string_view fileName, std::string_view bytes) {
  if (EndsWith(fileName, ".CSV")) {
    auto lines = static_cast<long long>(CountByte(bytes, '\n'));
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    return lines;
  }
  return static_cast<long long>((bytes.size() + 1) / 2);
}

std::string WriteManifest(const std::map<std::string, std::string>& files) {
  std::string entries;
  for (const auto& [name, bytes] : files)
    if (name != kManifestFile) entries += FileLine(name, bytes);
  std::string text = std::string(kMagic) + "\n";
  text += "dataset," + Digest(entries) + "\n";
  text += "era," + std::string(kTariffEraFirstDay) + "," + std::string(kTariffEraLastDay) + "\n";
  text += entries;
  text += "end," + Hex(Crc32(text), 8) + "\n";
  return text;
}

ManifestCheck CheckManifest(const std::string& directory) {
  ManifestCheck check;
  const std::string manifestPath = directory + kManifestFile;
  {
    std::ifstream probe(manifestPath, std::ios::binary);
    if (!probe) return check;
  }
  check.present = true;
  const auto invalid = [&](std::string detail) {
    check.status = DataFileInvalid(manifestPath, std::move(detail));
    return std::move(check);
  };
  const std::optional<std::string> text = ReadWholeFile(manifestPath, kMaxManifestBytes);
  if (!text) {
    check.status = DataFileNotReadable(manifestPath, "manifest unreadable or too large");
    return check;
  }
  // The end line and the checksum of everything before it.
  if (text->empty() || text->back() != '\n') return invalid("manifest does not end with a line end");
  // The line end before the last line; a text of one line end alone has
  // none (rfind from size() - 2 would wrap round and find the end itself).
  const std::size_t lastStart = text->size() < 2 ? std::string::npos : text->rfind('\n', text->size() - 2);
  const std::size_t bodyEnd = lastStart == std::string::npos ? 0 : lastStart + 1;
  const std::string_view body(text->data(), bodyEnd);
  const std::string_view endLine(text->data() + bodyEnd, text->size() - bodyEnd - 1);
  const std::vector<std::string_view> endFields = Split(endLine, ',');
  if (endFields.size() != 2 || endFields[0] != "end") return invalid("manifest has no end line");
  const auto endCrc = Number<std::uint32_t>(endFields[1], 16);
  if (!endCrc || endFields[1].size() != 8 || *endCrc != Crc32(body)) return invalid("manifest checksum differs");

  std::vector<std::string_view> lines = Split(body.substr(0, body.size() - (body.empty() ? 0 : 1)), '\n');
  if (lines.size() < 3 || lines[0] != kMagic) return invalid("not a manifest of this format");
  std::string version;
  bool eraSeen = false;
  std::vector<Entry> entries;
  std::string entryText;
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> f = Split(lines[i], ',');
    if (f[0] == "dataset" && f.size() == 2 && version.empty()) {
      version = std::string(f[1]);
    } else if (f[0] == "era" && f.size() == 3 && !eraSeen) {
      eraSeen = true;
      if (f[1] != kTariffEraFirstDay || f[2] != kTariffEraLastDay)
        return invalid("data set of the tariff era " + std::string(f[1]) + ".." + std::string(f[2]));
    } else if (f[0] == "file" && f.size() == 5) {
      Entry e;
      e.name = std::string(f[1]);
      const auto bytes = Number<std::uint64_t>(f[2]);
      const auto records = Number<long long>(f[3]);
      const auto crc = Number<std::uint32_t>(f[4], 16);
      if (!PlainFileName(e.name) || e.name == kManifestFile || !bytes || !records || !crc || f[4].size() != 8 ||
          !names.insert(e.name).second)
        return invalid("bad file line " + std::to_string(i + 1));
      e.bytes = *bytes;
      e.records = *records;
      e.crc = *crc;
      entries.push_back(std::move(e));
      entryText += std::string(lines[i]) + "\n";
    } else {
      return invalid("unexpected line " + std::to_string(i + 1));
    }
  }
  if (!eraSeen) return invalid("no tariff era");
  if (version != Digest(entryText)) return invalid("data set version does not match its files");
  for (const char* required : kManifestRequiredFiles)
    if (!names.count(required)) return invalid(std::string("does not list ") + required);

  for (const Entry& e : entries) {
    const std::string path = directory + e.name;
    std::optional<LoadedBytes> bytes = LoadedBytes::Map(path, static_cast<std::size_t>(e.bytes));
    if (!bytes) {
      std::ifstream probe(path, std::ios::binary);
      if (!probe) {
        check.status = DataFileNotReadable(path, "listed in the manifest but missing");
      } else {
        check.status = DataFileInvalid(path, "larger than the manifest says (" + std::to_string(e.bytes) + " bytes)");
      }
      return check;
    }
    std::string detail;
    if (bytes->size() != e.bytes) {
      detail = std::to_string(bytes->size()) + " bytes, the manifest says " + std::to_string(e.bytes);
    } else if (ManifestRecordCount(e.name, bytes->view()) != e.records) {
      detail = std::to_string(ManifestRecordCount(e.name, bytes->view())) + " records, the manifest says " +
               std::to_string(e.records);
    } else if (Crc32(bytes->view()) != e.crc) {
      detail = "checksum " + Hex(Crc32(bytes->view()), 8) + ", the manifest says " + Hex(e.crc, 8);
    }
    if (!detail.empty()) {
      check.status = DataFileInvalid(path, detail);
      return check;
    }
    check.files.emplace(path, std::move(*bytes));
  }
  check.version = version;
  return check;
}

}  // namespace tavo
