// Writes a clean fullflash of one model, made by the fixture builder, for the script that
// compares extraction on Windows and on the build machine.
//   write_fullflash MODEL FILE

#include <cstdio>
#include <exception>

#include "core/file_io.h"
#include "fullflash_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: write_fullflash MODEL FILE\n", stderr);
    return 2;
  }
  try {
    kestrel::testing::FullflashBuilder(argv[1]).Write(kestrel::PathFromText(argv[2]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_fullflash: %s\n", error.what());
    return 1;
  }
  return 0;
}
