#include "frame/file_system.h"
#include "frame/program.h"

int main() {
  pexolin::installSignalHandlers();
  return pexolin::runProgram(pexolin::hostFileSystem());
}
