// pexolin-batch's whole run, from its arguments to its exit status: the
// program's main, and Python's `python3 -m pexolin`, are this one function.
#ifndef PEXOLIN_BATCH_COMMAND_H_
#define PEXOLIN_BATCH_COMMAND_H_

#include <atomic>

namespace pexolin::batch {

// Runs pexolin-batch on argv (argv[0] is the program's name) on this
// process's standard output and standard error, which it writes as the
// program does, and returns the exit status (batch/exit_status.h). It
// installs pexolin's signal handlers, as the program does. Setting `cancel`
// ends the run after the files the workers are on.
int runBatchCommand(int argc, char** argv, const std::atomic<bool>* cancel = nullptr);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_COMMAND_H_
