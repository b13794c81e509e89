// Writing: outputs that take their names only once they are whole, alone or in groups, and the
// temporary files that an interrupted run removes.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/native_file.h"
#include "core/work_beat.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kWriteBuffer = 16 << 10;
// An output that is flushed in any case starts its bytes for the disk each time this many more
// are written, so the disk works while the rest is made and the flush at the end waits less.
constexpr std::uint64_t kWritebackStep = 4 << 20;
// A copy from a file moves at most this much in one call (and through memory, in one buffer).
constexpr std::uint64_t kCopyChunk = 1 << 20;
// Temporary names tried beside one target before the creation is given up.
constexpr int kTempNames = 1000;
// The longest name a folder takes on the usual file systems (in bytes or UTF-16 units).
constexpr std::size_t kLongestName = 255;

// --- Temporary files an interruption removes -------------------------------------------------

// The temporary files of this run, in slots that the interruption cleanup can read without
// locks or allocation: blocks of slots, each holding a copy of a path or nothing, linked and
// never freed. Whoever takes a slot's path with an exchange (its owner when done, or the
// cleanup) is the one who deals with it.
using PathChar = fs::path::value_type;
constexpr std::size_t kSlotsPerBlock = 512;
struct SlotBlock {
  std::atomic<PathChar*> slots[kSlotsPerBlock] = {};
  std::atomic<SlotBlock*> next{nullptr};
};
SlotBlock firstBlock;
std::mutex slotLock;  // taken by owners only, never by the cleanup
std::size_t freeHint = 0;
// Renames in progress: the cleanup on another thread waits for them, so a group is never
// split by an interruption.
std::atomic<int> placing{0};

void RemoveTemporariesOnInterrupt() {
  while (placing.load() > 0) native::PauseFromCleanup();
  for (SlotBlock* block = &firstBlock; block; block = block->next.load()) {
    for (auto& slot : block->slots) {
      if (PathChar* path = slot.exchange(nullptr)) native::RemoveFromCleanup(path);
    }
  }
}

SlotBlock* BlockOf(std::size_t slotIndex) {
  SlotBlock* block = &firstBlock;
  for (std::size_t skip = slotIndex / kSlotsPerBlock; skip > 0; --skip) {
    if (!block->next.load()) block->next.store(new SlotBlock);
    block = block->next.load();
  }
  return block;
}

std::size_t RememberTemp(const fs::path& temp) {
  static std::once_flag installed;
  std::call_once(installed, [] { native::OnInterrupt(RemoveTemporariesOnInterrupt); });
  const auto& text = temp.native();
  auto* copy = new PathChar[text.size() + 1];
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  std::lock_guard<std::mutex> hold(slotLock);
  // Every slot below the hint is taken.
  for (std::size_t index = freeHint;; ++index) {
    auto& slot = BlockOf(index)->slots[index % kSlotsPerBlock];
    if (slot.load() == nullptr) {
      slot.store(copy);
      freeHint = index + 1;
      return index;
    }
  }
}

// The slot's temporary file no longer needs removing (it has its name, or is removed).
void ForgetTemp(std::size_t slotIndex) {
  std::lock_guard<std::mutex> hold(slotLock);
  delete[] BlockOf(slotIndex)->slots[slotIndex % kSlotsPerBlock].exchange(nullptr);
  freeHint = std::min(freeHint, slotIndex);
}

// Steps that an interruption must not split run with interruptions held off: the renames of
// a group, and the creation of a temporary file with its slot (a signal that arrives while
// the file is being created would otherwise find it in no slot).
class PlacingFiles {
 public:
  PlacingFiles() {
    native::HoldInterrupts(true);
    placing.fetch_add(1);
  }
  ~PlacingFiles() {
    placing.fetch_sub(1);
    native::HoldInterrupts(false);
  }
  PlacingFiles(const PlacingFiles&) = delete;
  PlacingFiles& operator=(const PlacingFiles&) = delete;
};

// --- Messages ---------------------------------------------------------------------------------

bool IsFullDisk(int errorNumber) {
#ifdef EDQUOT
  if (errorNumber == EDQUOT) return true;
#endif
  return errorNumber == ENOSPC;
}

// Why the system refused, in words; empty when it gave no reason that is known here.
std::string Reason(int errorNumber, const fs::path& path) {
  if (IsFullDisk(errorNumber)) return "на диске нет места";
  switch (errorNumber) {
    case ENOENT: {
      // Windows says "no such file" also for a file in the way of the folder and for a name
      // longer than a folder takes; the folder tells them apart.
      const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
      std::error_code error;
      const auto status = fs::status(folder, error);
      if (!fs::exists(status)) return "нет папки " + PathText(folder);
      if (!fs::is_directory(status)) return Reason(ENOTDIR, path);
      if (path.filename().native().size() > kLongestName) return Reason(ENAMETOOLONG, path);
      return "недопустимое имя";
    }
    case ENOTDIR:
      return "в пути к нему не папка, а файл";
    case EACCES:
    case EPERM:
      return "нет доступа";
    case EROFS:
      return "диск только для чтения";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    case EISDIR:
      return "это папка, а не файл";
    case EMFILE:
    case ENFILE:
      return "открыто слишком много файлов";
    case 0:
      return "";
    default:
      return "ошибка системы " + std::to_string(errorNumber);
  }
}

std::string WithReason(std::string text, int errorNumber, const fs::path& path) {
  const std::string reason = Reason(errorNumber, path);
  if (!reason.empty()) text += ": " + reason;
  return text;
}

std::string CannotCreate(const fs::path& path, int errorNumber) {
  return WithReason("Не удалось создать файл " + PathText(path), errorNumber, path);
}

std::string WriteFailure(const fs::path& path, int errorNumber) {
  // Only a full disk is named among write failures: the rest say little to a user.
  const std::string text = "Не удалось записать файл " + PathText(path);
  return IsFullDisk(errorNumber) ? WithReason(text, errorNumber, path) : text;
}

// Writes all n bytes; false with errno set when the system refuses.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    errno = 0;
    const long long done = native::Write(fd, data, n);
    WorkBeat();
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (errno == 0) errno = EIO;
      return false;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

// Creates the temporary file beside `target` exclusively: "NAME.kestrel-tmp", or the next
// numbered name while one is taken, so nothing of the user's or of another run is truncated
// or written into. -1 with errno set when none can be made.
int CreateTemp(const fs::path& target, fs::path& temp) {
  // A name that leaves no room for the suffix gets a short temporary name in its folder.
  constexpr std::size_t kSuffixRoom = 16;
  const std::size_t length = target.filename().native().size();
  fs::path base = target;
  if (length <= kLongestName && length + kSuffixRoom > kLongestName) {
    base = target.parent_path() / "kestrel";
  }
  for (int n = 0; n < kTempNames; ++n) {
    temp = base;
    temp += ".kestrel-tmp";
    if (n > 0) temp += std::to_string(n);
    const int fd = native::CreateNew(temp);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void WriteNewFile(const fs::path& path, const std::uint8_t* data, std::size_t n) {
  OutputFile out(path);
  out.Write(data, n);
  out.Commit();
}

OutputFile::OutputFile(const fs::path& finalPath, Durability durability)
    : finalPath_(finalPath), syncAlways_(durability == Durability::kAlways) {
  std::error_code error;
  const auto linkStatus = fs::symlink_status(finalPath, error);
  fs::path target = finalPath;
  // A symbolic link stays a link: its target is replaced. /dev/stdout redirected to a file thus
  // replaces that file and never the link.
  // A link that leads nowhere gets its target made.
  if (fs::is_symlink(linkStatus)) {
    const fs::path resolved = fs::canonical(finalPath, error);
    if (!error) {
      target = resolved;
    } else {
      const fs::path link = fs::read_symlink(finalPath, error);
      if (!error) target = link.is_absolute() ? link : finalPath.parent_path() / link;
    }
  }
  const auto status = fs::is_symlink(linkStatus) ? fs::status(finalPath, error) : linkStatus;
  if (fs::is_directory(status)) throw KestrelError(CannotCreate(finalPath, EISDIR));
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // No rename can replace these. The process's own standard output and a character device
    // (/dev/null, say) are written as they stand, opened without waiting; a pipe, which could
    // keep the open waiting for ever, and a disk are refused.
    fd_ = native::OpenIfStandardOutput(finalPath);
    if (fd_ < 0 && fs::is_character_file(status)) {
      fd_ = native::OpenDevice(finalPath);
      if (fd_ < 0) throw KestrelError(CannotCreate(finalPath, errno));
    }
    if (fd_ < 0) {
      const std::string what = fs::is_fifo(status)         ? "это канал, а не файл"
                               : fs::is_block_file(status) ? "это диск, а не файл"
                                                           : "это не файл";
      throw KestrelError("Не удалось создать файл " + PathText(finalPath) + ": " + what);
    }
    return;
  }
  targetPath_ = target;
  replaces_ = fs::exists(status);
  int errorNumber = 0;
  {
    PlacingFiles creating;
    fd_ = CreateTemp(target, tempPath_);
    errorNumber = errno;
    if (fd_ >= 0) tempSlot_ = RememberTemp(tempPath_);
  }
  if (fd_ < 0) {
    tempPath_.clear();
    throw KestrelError(CannotCreate(finalPath, errorNumber));
  }
  // The new file keeps the access rights of the one that it replaces.
  if (fs::is_regular_file(status)) native::CopyPermissions(status.permissions(), tempPath_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) native::Close(fd_);
  RemoveTemp();
}

void OutputFile::RemoveTemp() {
  if (tempPath_.empty()) return;
  std::error_code ignored;
  fs::remove(tempPath_, ignored);
  ForgetTemp(tempSlot_);
  tempPath_.clear();
}

void OutputFile::Fail(int errorNumber) {
  if (fd_ >= 0) native::Close(fd_);
  fd_ = -1;
  RemoveTemp();
  // The first failure names the cause; a later call on the failed file repeats it.
  if (state_ != State::kFailed) failure_ = WriteFailure(finalPath_, errorNumber);
  state_ = State::kFailed;
  throw KestrelError(failure_);
}

void OutputFile::Flush() {
  if (buffered_ == 0) return;
  const std::size_t n = buffered_;
  buffered_ = 0;
  if (!WriteAll(fd_, buffer_.get(), n)) Fail(errno);
  StartWritebackEvery();
}

void OutputFile::StartWritebackEvery() {
  if (!syncAlways_ || tempPath_.empty() || written_ - writebackAt_ < kWritebackStep) return;
  native::StartWriteback(fd_);
  writebackAt_ = written_;
}

void OutputFile::Write(const std::uint8_t* data, std::size_t n) {
  if (state_ != State::kOpen) Fail(0);
  if (n == 0) return;
  if (buffered_ + n > kWriteBuffer) {
    Flush();
    // What does not fit in the buffer goes to the file at once.
    if (n >= kWriteBuffer) {
      if (!WriteAll(fd_, data, n)) Fail(errno);
      written_ += n;
      StartWritebackEvery();
      return;
    }
  }
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWriteBuffer);
  std::memcpy(buffer_.get() + buffered_, data, n);
  buffered_ += n;
  written_ += n;
}

void OutputFile::WriteCopy(InputFile& source, std::uint64_t offset) {
  if (state_ != State::kOpen) Fail(0);
  Flush();
  bool bySystem = true;
  std::unique_ptr<std::uint8_t[]> chunk;
  while (offset < source.size()) {
    const auto n = static_cast<std::size_t>(std::min(source.size() - offset, kCopyChunk));
    long long done = -1;
    if (bySystem) {
      errno = 0;
      done = native::CopyRange(source.fd_, offset, fd_, n);
      if (done < 0 && errno == EINTR) continue;
      if (done < 0 && IsFullDisk(errno)) Fail(errno);
      // Files the system cannot copy between (a pipe, another file system), or a source cut
      // short since it was opened: the rest goes through memory, whose read tells the latter.
      bySystem = done > 0;
    }
    if (!bySystem) {
      if (!chunk) chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kCopyChunk);
      source.ReadExactly(offset, chunk.get(), n);
      if (!WriteAll(fd_, chunk.get(), n)) Fail(errno);
      done = static_cast<long long>(n);
    }
    offset += static_cast<std::uint64_t>(done);
    written_ += static_cast<std::uint64_t>(done);
    StartWritebackEvery();
  }
}

void OutputFile::WriteOver(std::uint64_t offset, const std::uint8_t* data, std::size_t n) {
  if (state_ != State::kOpen) Fail(0);
  Flush();
  while (n > 0) {
    errno = 0;
    const long long done = native::WriteAt(fd_, offset, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail(errno != 0 ? errno : EIO);
    offset += static_cast<std::uint64_t>(done);
    data += done;
    n -= static_cast<std::size_t>(done);
  }
}

void OutputFile::WriteZeros(std::size_t n) {
  static constexpr std::uint8_t kZeros[64] = {};
  while (n > 0) {
    const std::size_t take = std::min(n, sizeof kZeros);
    Write(kZeros, take);
    n -= take;
  }
}

void OutputFile::SyncOrFail() {
  const bool synced = native::Sync(fd_);
  WorkBeat();
  if (!synced) Fail(errno != 0 ? errno : EIO);
}

void OutputFile::Close(bool startWriteback) {
  if (state_ != State::kOpen) Fail(0);
  // A failing disk often tells only when the buffer is written or the file closed.
  Flush();
  buffer_.reset();
  if (startWriteback) native::StartWriteback(fd_);
  errno = 0;
  const int closed = native::Close(fd_);
  fd_ = -1;
  if (closed != 0) Fail(errno);
  state_ = State::kClosed;
}

void OutputFile::ReplaceTarget() {
  if (tempPath_.empty()) return;
  std::error_code error;
  fs::rename(tempPath_, targetPath_, error);
  if (error) Fail(error.value());
  ForgetTemp(tempSlot_);
  tempPath_.clear();
}

void OutputFile::Commit() {
  if (state_ == State::kCommitted) return;
  if (state_ != State::kOpen) Fail(0);
  Flush();
  // A temporary file that is to replace the target reaches the disk before the rename.
  if (NeedsFlush()) SyncOrFail();
  Close(false);
  {
    PlacingFiles placing;
    ReplaceTarget();
  }
  if (syncAlways_ && !targetPath_.empty()) native::SyncFolderOf(targetPath_);
  state_ = State::kCommitted;
}

OutputGroup::OutputGroup(Durability durability) : durability_(durability) {}

// Members not committed remove their temporary files as they go.
OutputGroup::~OutputGroup() = default;

OutputFile& OutputGroup::Open(const fs::path& finalPath) {
  files_.push_back(std::make_unique<OutputFile>(finalPath, durability_));
  return *files_.back();
}

void OutputGroup::Add(const fs::path& finalPath, const std::uint8_t* data, std::size_t n) {
  auto file = std::make_unique<OutputFile>(finalPath, durability_);
  if (file->tempPath_.empty()) {
    // Written in place (standard output): nothing to name later.
    file->Write(data, n);
    file->Commit();
    return;
  }
  if (n > 0 && !WriteAll(file->fd_, data, n)) file->Fail(errno);
  file->written_ = n;
  // Its bytes start for the disk now when the group will flush them anyway.
  file->Close(file->NeedsFlush());
  files_.push_back(std::move(file));
}

void OutputGroup::Commit() {
  if (committed_) return;
  bool flush = false;
  for (const auto& file : files_) flush = flush || file->NeedsFlush();
  // Every member's bytes reach the disk before any takes its name: open members are flushed
  // and closed, closed ones flushed in one pass. The disk gets every open member's bytes
  // before the first flush waits, so their writes overlap.
  if (flush) {
    for (const auto& file : files_) {
      if (file->state_ != OutputFile::State::kOpen || file->tempPath_.empty()) continue;
      file->Flush();
      native::StartWriteback(file->fd_);
    }
  }
  std::vector<fs::path> closed;
  for (const auto& file : files_) {
    if (file->state_ == OutputFile::State::kOpen) {
      file->Flush();
      if (flush && !file->tempPath_.empty()) file->SyncOrFail();
      file->Close(false);
    } else if (flush && !file->tempPath_.empty()) {
      closed.push_back(file->tempPath_);
    }
  }
  const bool synced = closed.empty() || native::SyncClosedFiles(closed);
  WorkBeat();
  if (!synced) {
    files_.front()->Fail(errno != 0 ? errno : EIO);
  }
  {
    PlacingFiles placing;
    for (const auto& file : files_) {
      file->ReplaceTarget();
      file->state_ = OutputFile::State::kCommitted;
    }
  }
  if (flush) {
    std::set<fs::path> folders;
    for (const auto& file : files_) {
      if (file->targetPath_.empty()) continue;
      const fs::path folder = file->targetPath_.parent_path();
      if (folders.insert(folder).second) native::SyncFolderOf(file->targetPath_);
    }
  }
  committed_ = true;
}

}  // namespace kestrel
