// A patch of any bytes through the patch converter, as the user runs it: from a file into a
// folder of picture files; and through the patch text reader on its own.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_commands.h"
#include "core/file_io.h"
#include "formats/gpf_header.h"
#include "formats/vkp_text.h"
#include "fuzz_support.h"

using namespace kestrel;
using kestrel::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFolder scratch;
  scratch.Reset({"вывод"});
  const auto patch = scratch / "патч.vkp";
  fuzz::WriteBytes(patch, data, size);

  fuzz::FuzzSeam seam;
  seam.openAnswer = patch;
  seam.saveAnswer = scratch / "вывод/xxx.gpf";
  AppContext ctx(seam);
  const Outcome outcome = ConvertSpc3Patch(ctx);
  // A patch without a picture stops with its message and writes nothing.
  Expect(outcome == Outcome::kDone || outcome == Outcome::kStopped,
         "the patch converter ends with its message");
  Expect(ReadWholeFile(patch) == Bytes(data, data + size), "the patch is unchanged");

  // Each picture gives a GPF and a GPF2 file with the same fields and the same data.
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(scratch / "вывод")) {
    files[PathText(entry.path().filename())] = ReadWholeFile(entry.path());
  }
  for (const auto& [name, gpf] : files) {
    if (!name.ends_with(".gpf")) continue;
    const auto twin = files.find(name + "2");
    Expect(twin != files.end(), "a GPF file without its GPF2 file");
    const Bytes& gpf2 = twin->second;
    Expect(gpf.size() >= kGpfHeaderSize && gpf.size() == gpf2.size(), "picture file lengths");
    const GpfHeader a = ParseGpfHeader(gpf.data());
    const GpfHeader b = ParseGpfHeader(gpf2.data());
    Expect(a.gpfType == kGpfMagic && b.gpfType == kGpf2Magic, "picture file magics");
    Expect(a.sX == b.sX && a.sY == b.sY && a.pType == b.pType, "picture file fields");
    Expect(std::equal(gpf.begin() + kGpfHeaderSize, gpf.end(), gpf2.begin() + kGpfHeaderSize),
           "picture data");
  }
  Expect(files.size() % 2 == 0, "a GPF2 file without its GPF file");
  Expect(outcome == Outcome::kDone || files.empty(), "files written by a patch without pictures");

  // The patch text reader on its own: one line for each line of the text, every data line with
  // new bytes.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  VkpLineReader reader(text);
  std::size_t lines = 0;
  while (const VkpLine* line = reader.Next()) {
    ++lines;
    Expect(line->kind != VkpLineKind::kData || !line->write.newBytes.empty(),
           "a data line without new bytes");
  }
  // The reader drops a byte order mark before it splits the lines: so does the count.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  TextLines split(text);
  std::size_t count = 0;
  while (split.Next()) ++count;
  Expect(lines == count, "patch lines");
  return 0;
}
