#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/app_context.h"
#include "core/bytes.h"
#include "core/user_seam.h"

namespace kestrel::fuzz {

// A user seam that answers every dialog from fixed answers and drops every message and status
// text. The model dialog runs `modelDialog`, which may set the working settings directly.
class FuzzSeam : public UserSeam {
 public:
  std::optional<std::filesystem::path> openAnswer;
  std::optional<std::filesystem::path> saveAnswer;
  std::filesystem::path folderAnswer;
  std::function<void(AppContext&)> modelDialog;

  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view, std::string_view,
                                                std::string_view) override {
    return type == DialogType::kOpen ? openAnswer : saveAnswer;
  }
  std::filesystem::path fBrowseForFolder(std::string_view) override { return folderAnswer; }
  using UserSeam::ShowMessage;
  void ShowMessage(std::string_view, std::string_view) override {}
  void SetStatus(std::string_view) override {}
  void SetStatus2(std::string_view) override {}
  void SetMobile(std::string_view) override {}
  void ShowModelDialog(AppContext& ctx) override {
    if (modelDialog) modelDialog(ctx);
  }
};

// A folder of this process for the files of one run: under /dev/shm where there is one (memory
// is quicker than a disk for thousands of small files), else in the temporary folder, or under
// $KESTREL_FUZZ_SCRATCH when set. Its name has Cyrillic letters and a blank, as users' folders
// do. It is removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Removes everything in it and makes the given subfolders anew.
  void Reset(std::initializer_list<std::string_view> subfolders = {});
  std::filesystem::path operator/(std::string_view utf8Name) const;

 private:
  std::filesystem::path path_;
};

// Writes `size` bytes to `path`, replacing it.
void WriteBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

// Stops the process with a report when an expectation of a fuzz target does not hold, so that
// libFuzzer keeps the input that broke it.
[[noreturn]] void Broken(const char* what);
inline void Expect(bool holds, const char* what) {
  if (!holds) Broken(what);
}

// Reads the fuzz input front to back; past its end every read gives zeros.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Uint16() { return Byte() | (std::uint32_t{Byte()} << 8); }
  // The next n bytes, or what is left.
  Bytes Take(std::size_t n);
  Bytes Rest() { return Take(size_ - at_); }
  bool empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace kestrel::fuzz
