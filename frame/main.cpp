#include "frame/file_system.h"
#include "frame/program.h"

int main() {
  pexolin::installBreakHandler();
  return pexolin::runProgram(pexolin::hostFileSystem());
}
