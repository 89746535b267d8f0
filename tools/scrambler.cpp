// tiru_scramble: turns a plain scenario file into its scrambled ".scz" form and back. Both
// directions are the one operation of engine/Scramble.h, the same code the player descrambles
// with.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Scramble.h"

namespace {

// Returns 0 so that main can pass the result straight on as its exit status; asked-for help goes
// to stdout, while refusals go to stderr.
int Usage() {
  std::fputs(
      "Usage: tiru_scramble scramble PLAIN SCRAMBLED\n"
      "       tiru_scramble descramble SCRAMBLED PLAIN\n"
      "\n"
      "Scrambles a scenario file (e.g. OPEN.SCN -> OPEN.scz) or restores it. Byte 0 stays in\n"
      "the clear and seeds the block keys; the output has the input's length and permissions.\n"
      "\n"
      "  --help         this text\n"
      "  --version      the version\n"
      "\n"
      "Exit status: 0 when the file was written, 1 when it could not be, 2 for a bad command line.\n",
      stdout);
  return 0;
}

// Prints one reason and hands back 2, the status for a bad command line, so a caller can write
// "return Refuse(...)".
int Refuse(const char* what) {
  std::fprintf(stderr, "tiru_scramble: %s (tiru_scramble --help tells how)\n", what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Looks through all the words before any is judged, so "scramble A --help" prints the help and
  // writes no file.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Usage();
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tiru_scramble %s\n", TIRU_VERSION);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    // A lone "-" has the terminator as its second character, so it passes here as an ordinary
    // word.
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "tiru_scramble: unknown option %s (tiru_scramble --help lists the options)\n",
                   argv[i]);
      return 2;
    }
  }
  if (argc < 2) return Refuse("scramble or descramble, and two file names");
  // The word is only checked, never passed on: both choices reach the same TransformFile call
  // below.
  if (std::strcmp(argv[1], "scramble") != 0 && std::strcmp(argv[1], "descramble") != 0)
    return Refuse("the first word is scramble or descramble");
  if (argc != 4) return Refuse("two file names: the input and the output");
  // Wrapping one side in std::string makes == compare the characters, not the two pointers.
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
