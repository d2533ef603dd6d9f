#pragma once

// The library trial's side, free of Qt so that the small program that
// answers it (lumvex-library-trial) starts in a millisecond: it opens each
// library named on a line read from the descriptor its command line gives
// and answers "opened" or "failed REASON" on a line written to that same
// descriptor, never to its standard output, where the libraries it opens
// may print what they like. A failure does not end it (what a library
// needs may fail alone and open with it); it ends at the end of its input.
namespace LibraryTrialAnswer {

// The one command-line word that asks for it.
inline constexpr const char* kOption = "--mpv-probe";

// First thing in any probe child: no core file, no crash record (the
// system's reporter is called only for a dumpable process), and the child
// ends with the thread that started it.
void enterChild();

// The usage line, on standard error.
void printUsage(const char* program);

// The answer for `argc`/`argv` whose argv[1] is kOption and argv[2] the
// descriptor's number: the exit status (2 with a usage line for any other
// words or a descriptor that is not open). Never returns otherwise.
int answer(int argc, char** argv);

} // namespace LibraryTrialAnswer
