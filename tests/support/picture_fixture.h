#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "convert/bmp_image.h"
#include "convert/picture_decoder.h"
#include "core/bytes.h"
#include "core/file_io.h"
#include "formats/gpf_header.h"

namespace kestrel::testing {

// Bytes from a text of hexadecimal pairs separated by blanks ("02 E0 FE").
inline Bytes Hex(std::string_view text) {
  Bytes bytes;
  std::istringstream in{std::string(text)};
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  return bytes;
}

inline Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A picture file: the header of the magic's kind, then `data` as it stands.
inline Bytes PictureFile(std::string_view magic, std::uint8_t sX, std::uint8_t sY,
                         std::uint8_t typeCode, const Bytes& data) {
  GpfHeader header;
  header.gpfType = std::string(magic);
  header.sX = sX;
  header.sY = sY;
  header.pType = {typeCode, 0};
  const auto encoded = EncodeGpfHeader(header);
  return Concat(Bytes(encoded.begin(), encoded.end()), data);
}

// The bitmap the BMP export writes of a picture file of a bitmap type.
inline Bytes BitmapOf(std::span<const std::uint8_t> file) {
  auto raw = DecodeRawPicture(file);
  if (!raw) return {};
  const BmpInPlace bmp = MakeBmpInPlace(*raw);
  return Concat(bmp.header, Bytes(bmp.rows.begin(), bmp.rows.end()));
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << PathText(path);
}

}  // namespace kestrel::testing
