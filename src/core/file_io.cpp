#include "core/file_io.h"

#include <algorithm>
#include <cerrno>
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
  // file_size reports an error for anything but a regular file: one look at the file, not two.
  std::error_code error;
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
  auto bytes = ReadRegularFile(path);
  if (!bytes) throw KestrelError(CannotOpen(path));
  return std::move(*bytes);
}

std::optional<Bytes> ReadRegularFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::status(path, error))) return std::nullopt;
  auto bytes = ReadListedFile(path);
  if (!bytes) throw KestrelError(CannotOpen(path));
  return bytes;
}

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

FolderListing::FolderListing(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    // The type comes with the listing; only links are followed with a query of their own.
    if (it->is_regular_file(ignored)) names_.insert(LowerAscii(PathText(it->path().filename())));
  }
}

bool FolderListing::MayHave(std::string_view utf8Name) const {
  return names_.contains(LowerAscii(std::string(utf8Name)));
}

std::optional<Bytes> ReadListedFile(const fs::path& path) {
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);  // unbuffered: the bytes go straight into the result
  in.open(path, std::ios::binary | std::ios::ate);
  if (!in) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return std::nullopt;
    throw KestrelError(CannotOpen(path));
  }
  const std::streamoff size = in.tellg();
  if (size < 0) throw KestrelError("Не удалось прочитать файл " + PathText(path));
  Bytes bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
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
  // A small file needs no more buffer than its own length.
  if (buffer_.empty()) {
    buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kReadBuffer, size_)));
  }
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

namespace {

// The temporary name beside `target`: "NAME.kestrel-tmp", with a number added while a file of
// that name is already there, so that nothing of the user's is truncated.
fs::path TempPathFor(const fs::path& target) {
  for (int n = 0;; ++n) {
    fs::path candidate = target;
    candidate += ".kestrel-tmp";
    if (n > 0) candidate += std::to_string(n);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error)) || n >= 1000) return candidate;
  }
}

std::string WriteFailure(const fs::path& path, int errorNumber) {
  std::string text = "Не удалось записать файл " + PathText(path);
  bool full = errorNumber == ENOSPC;
#ifdef EDQUOT
  full = full || errorNumber == EDQUOT;
#endif
  if (full) text += ": на диске нет места";
  return text;
}

}  // namespace

void WriteNewFile(const fs::path& path, const std::uint8_t* data, std::size_t n) {
  std::ofstream out;
  out.rdbuf()->pubsetbuf(nullptr, 0);  // one write of the caller's bytes, no copy
  out.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!out) throw KestrelError("Не удалось создать файл " + PathText(path));
  errno = 0;
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
  int errorNumber = out ? 0 : errno;
  out.close();
  if (errorNumber == 0 && out.fail()) errorNumber = errno;
  if (out.fail()) {
    std::error_code ignored;
    if (fs::is_regular_file(fs::status(path, ignored))) fs::remove(path, ignored);
    throw KestrelError(WriteFailure(path, errorNumber));
  }
}

OutputFile::OutputFile(const fs::path& finalPath) : finalPath_(finalPath) {
  std::error_code error;
  fs::path target = finalPath;
  bool inPlace = false;
  // A symbolic link stays a link: its target is replaced. /dev/stdout redirected to a file thus
  // replaces that file and never the link; a link that leads nowhere is written through.
  if (fs::is_symlink(fs::symlink_status(finalPath, error))) {
    const fs::path resolved = fs::canonical(finalPath, error);
    if (error) {
      inPlace = true;
    } else {
      target = resolved;
    }
  }
  const auto status = fs::status(target, error);
  if (fs::is_directory(status))
    throw KestrelError("Не удалось создать файл " + PathText(finalPath));
  // A device or a pipe cannot be replaced by a rename: it is written as it stands.
  if (fs::exists(status) && !fs::is_regular_file(status)) inPlace = true;

  if (inPlace) {
    stream_.open(finalPath, std::ios::binary | std::ios::out);
  } else {
    tempPath_ = TempPathFor(target);
    targetPath_ = target;
    stream_.open(tempPath_, std::ios::binary | std::ios::out | std::ios::trunc);
  }
  if (!stream_) {
    tempPath_.clear();
    throw KestrelError("Не удалось создать файл " + PathText(finalPath));
  }
  // The new file keeps the access rights of the one that it replaces. On Windows the only
  // right carried is the read-only attribute: a read-only file is not replaced there (Commit
  // fails and names it), and a read-only temporary could not be removed after that failure.
#ifndef _WIN32
  if (!tempPath_.empty() && fs::is_regular_file(status))
    fs::permissions(tempPath_, status.permissions(), error);
#endif
  state_ = State::kOpen;
}

OutputFile::~OutputFile() {
  if (state_ != State::kOpen) return;
  stream_.close();
  RemoveTemp();
}

void OutputFile::RemoveTemp() {
  if (tempPath_.empty()) return;
  std::error_code ignored;
  fs::remove(tempPath_, ignored);
  tempPath_.clear();
}

void OutputFile::Fail(int errorNumber) {
  stream_.close();
  RemoveTemp();
  // The first failure names the cause; a later call on the failed file repeats it.
  if (state_ != State::kFailed) failure_ = WriteFailure(finalPath_, errorNumber);
  state_ = State::kFailed;
  throw KestrelError(failure_);
}

void OutputFile::Write(const std::uint8_t* data, std::size_t n) {
  if (state_ != State::kOpen) Fail(0);
  if (n == 0) return;
  errno = 0;
  stream_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
  if (!stream_) Fail(errno);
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
  if (state_ == State::kCommitted) return;
  if (state_ != State::kOpen) Fail(0);
  // A failing disk often tells only when the buffer is flushed or the file closed.
  errno = 0;
  stream_.flush();
  if (!stream_) Fail(errno);
  stream_.close();
  if (stream_.fail()) Fail(errno);
  if (!tempPath_.empty()) {
    std::error_code error;
    fs::rename(tempPath_, targetPath_, error);
    if (error) Fail(error.value());
    tempPath_.clear();
  }
  state_ = State::kCommitted;
}

}  // namespace kestrel
