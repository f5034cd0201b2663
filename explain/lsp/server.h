// pexolin-explain --lsp: a language server over standard input and output
// (LSP 3.17, JSON-RPC with Content-Length framing). Diagnostics are explained
// on a thread of their own, debounced, and a newer change cancels an older
// run, so the reader never waits for them.
#ifndef PEXOLIN_LSP_SERVER_H_
#define PEXOLIN_LSP_SERVER_H_

#include <string>

namespace pexolin::lsp {

// Serves the protocol on standard input and output until `exit` or the end
// of the input. Standard output carries protocol messages only: anything else
// the process writes there goes to standard error. Returns the exit status:
// 0, or 1 for an exit without a shutdown before it.
int runServer(const std::string& version);

}  // namespace pexolin::lsp

#endif  // PEXOLIN_LSP_SERVER_H_
