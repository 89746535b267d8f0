// tiru_scramble: turns a plain scenario file into its scrambled ".scz" form and back. Both
// directions are the one operation of engine/Scramble.h, the same code the player descrambles
// with.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Scramble.h"

namespace {

int Usage(std::FILE* to, int code) {
  std::fprintf(to,
               "usage: tiru_scramble scramble PLAIN SCRAMBLED\n"
               "       tiru_scramble descramble SCRAMBLED PLAIN\n"
               "\n"
               "Scrambles a scenario file (e.g. OPEN.SCN -> OPEN.scz) or restores it. Byte 0 stays in\n"
               "the clear and seeds the block keys; the output has the input's length and permissions.\n");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    return Usage(stdout, 0);
  if (argc != 4 || (std::strcmp(argv[1], "scramble") != 0 && std::strcmp(argv[1], "descramble") != 0))
    return Usage(stderr, 2);
  if (std::string(argv[2]) == argv[3]) {
    std::fprintf(stderr, "tiru_scramble: input and output must differ\n");
    return 2;
  }
  std::string error;
  if (!scramble::TransformFile(argv[2], argv[3], error)) {
    std::fprintf(stderr, "tiru_scramble: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
