// pexolin-batch: solves many input files in one run, on every core, with
// answers byte for byte pexolin's.
#include "batch/command.h"

int main(int argc, char** argv) { return pexolin::batch::runBatchCommand(argc, argv); }
