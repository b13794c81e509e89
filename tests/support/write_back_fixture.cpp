/*
 * Sets up a write-back test on disk and checks its outcome: the constructor writes the flash, its
 * picture files and one altered picture, and ExpectWritten, called after the code under test has
 * saved its output and patch, compares them.
 */
#include "write_back_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/file_io.h"
#include "formats/gpf_header.h"
#include "vkp_applier.h"

namespace kestrel::testing {

WriteBackFixture::WriteBackFixture(std::string_view model) : ff(model) {
  ff.Write(flash);
  std::filesystem::create_directories(pictures);
  ff.WritePictureFiles(pictures);
  changed = ff.PictureFile(12);
  // Only bytes past the header are reversed, so the file keeps its size and header.
  std::reverse(changed.begin() + kGpfHeaderSize, changed.begin() + kGpfHeaderSize + 32);
  OutputFile out(pictures / ff.PictureFileName(12));
  out.Write(changed);
  out.Commit();
}

void WriteBackFixture::ExpectWritten() const {
  Bytes patched = ReadWholeFile(flash);
  std::filesystem::path patch = output;
  patch.replace_extension(".vkp");
  const PatchApplied applied = ApplyPatchText(ToText(ReadWholeFile(patch)), patched);
  EXPECT_EQ(applied.mismatched, 0u);
  EXPECT_TRUE(patched == ReadWholeFile(output));
  const auto at = patched.begin() + static_cast<std::ptrdiff_t>(ff.picture(12).offset);
  EXPECT_TRUE(
      std::equal(changed.begin() + kGpfHeaderSize, changed.begin() + kGpfHeaderSize + 32, at));
}

}  // namespace kestrel::testing
