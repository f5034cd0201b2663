#include "frame/program.h"
#include "host/file_system.h"

int main() {
  // A host that refuses a handler still runs the program: a break then ends
  // it by the signal's own default, and a full disk by SIGXFSZ. There is no
  // one to tell, as only stops may print.
  static_cast<void>(pexolin::installSignalHandlers());
  return pexolin::runProgram(pexolin::hostFileSystem());
}
