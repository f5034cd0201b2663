// Writes COUNT random inputs into DIR, cycling through every family, and
// prints their paths, one a line:
//   pexolin-random-inputs DIR COUNT [SEED]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "testing/random_inputs.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fputs("usage: pexolin-random-inputs DIR COUNT [SEED]\n", stderr);
    return 64;
  }
  const std::string dir = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  std::mt19937 random(argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1);
  for (long i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06ld.in", i);
    const std::string path = dir + name;
    const auto family = static_cast<pexolin::InputFamily>(i % pexolin::kInputFamilies);
    if (!pexolin::placeRandomInput(family, random, path)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
