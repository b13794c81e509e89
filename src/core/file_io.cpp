#include "core/file_io.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "core/errors.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadBuffer = 1 << 20;

std::string CannotOpen(const fs::path& path) { return "Не удалось открыть файл " + PathText(path); }

}  // namespace

std::optional<std::uint64_t> RegularFileSize(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  const auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

bool ExistsLongerThan2Bytes(const fs::path& path) {
  const auto size = RegularFileSize(path);
  return size && *size > 2;
}

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathFromText(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

fs::path FolderOf(const fs::path& chosen) {
  // Windows takes both separators; elsewhere a backslash is an ordinary character of a name.
#ifdef _WIN32
  const fs::path::string_type separators = L"\\/";
#else
  const fs::path::string_type separators = "/";
#endif
  const auto& native = chosen.native();
  const auto cut = native.find_last_of(separators);
  if (cut == fs::path::string_type::npos) return fs::path();
  return fs::path(native.substr(0, cut + 1));
}

Bytes ReadWholeFile(const fs::path& path) {
  InputFile in(path);
  Bytes bytes(static_cast<std::size_t>(in.size()));
  if (in.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) {
    throw KestrelError("Не удалось прочитать файл " + PathText(path));
  }
  return bytes;
}

InputFile::InputFile(const fs::path& path) : path_(path) {
  const auto size = RegularFileSize(path);
  if (!size) throw KestrelError(CannotOpen(path));
  size_ = *size;
  stream_.open(path, std::ios::binary);
  if (!stream_) throw KestrelError(CannotOpen(path));
}

void InputFile::Fill(std::uint64_t offset) {
  if (buffer_.empty()) buffer_.resize(kReadBuffer);
  stream_.clear();
  stream_.seekg(static_cast<std::streamoff>(offset));
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - offset));
  stream_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(want));
  const auto got = static_cast<std::size_t>(stream_.gcount());
  if (got != want) throw KestrelError("Не удалось прочитать файл " + PathText(path_));
  bufferStart_ = offset;
  bufferLength_ = got;
}

std::size_t InputFile::ReadAt(std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  if (offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = offset + done;
    if (at < bufferStart_ || at >= bufferStart_ + bufferLength_) {
      const std::size_t left = n - done;
      if (left >= kReadBuffer) {
        // A large read goes straight into the caller's memory.
        stream_.clear();
        stream_.seekg(static_cast<std::streamoff>(at));
        stream_.read(reinterpret_cast<char*>(dest + done), static_cast<std::streamsize>(left));
        if (static_cast<std::size_t>(stream_.gcount()) != left) {
          throw KestrelError("Не удалось прочитать файл " + PathText(path_));
        }
        return n;
      }
      Fill(at);
    }
    const auto inBuffer = static_cast<std::size_t>(at - bufferStart_);
    const std::size_t take = std::min(n - done, bufferLength_ - inBuffer);
    std::memcpy(dest + done, buffer_.data() + inBuffer, take);
    done += take;
  }
  return n;
}

Bytes InputFile::ReadAt(std::uint64_t offset, std::size_t n) {
  Bytes bytes(n);
  bytes.resize(ReadAt(offset, bytes.data(), n));
  return bytes;
}

OutputFile::OutputFile(const fs::path& finalPath) : finalPath_(finalPath) {
  std::error_code error;
  const auto status = fs::status(finalPath, error);
  const bool inPlace = fs::exists(status) && !fs::is_regular_file(status);
  if (inPlace) {
    if (fs::is_directory(status))
      throw KestrelError("Не удалось создать файл " + PathText(finalPath));
    stream_.open(finalPath, std::ios::binary | std::ios::out);
  } else {
    tempPath_ = finalPath;
    tempPath_ += ".kestrel-tmp";
    stream_.open(tempPath_, std::ios::binary | std::ios::out | std::ios::trunc);
  }
  if (!stream_) {
    tempPath_.clear();
    throw KestrelError("Не удалось создать файл " + PathText(finalPath));
  }
  open_ = true;
}

OutputFile::~OutputFile() {
  if (!open_) return;
  stream_.close();
  if (!tempPath_.empty()) {
    std::error_code ignored;
    fs::remove(tempPath_, ignored);
  }
}

void OutputFile::Fail(const char* what) {
  stream_.close();
  open_ = false;
  if (!tempPath_.empty()) {
    std::error_code ignored;
    fs::remove(tempPath_, ignored);
  }
  throw KestrelError(std::string(what) + PathText(finalPath_));
}

void OutputFile::Write(const std::uint8_t* data, std::size_t n) {
  if (n == 0) return;
  stream_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
  if (!stream_) Fail("Не удалось записать файл ");
  written_ += n;
}

void OutputFile::WriteZeros(std::size_t n) {
  static constexpr std::uint8_t kZeros[64] = {};
  while (n > 0) {
    const std::size_t take = std::min(n, sizeof kZeros);
    Write(kZeros, take);
    n -= take;
  }
}

void OutputFile::Commit() {
  if (!open_) return;
  stream_.flush();
  if (!stream_) Fail("Не удалось записать файл ");
  stream_.close();
  if (stream_.fail()) Fail("Не удалось записать файл ");
  open_ = false;
  if (tempPath_.empty()) return;
  std::error_code error;
  fs::rename(tempPath_, finalPath_, error);
  if (error) {
    fs::remove(tempPath_, error);
    throw KestrelError("Не удалось записать файл " + PathText(finalPath_));
  }
}

}  // namespace kestrel
