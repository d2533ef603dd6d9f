#pragma once

// The library trial's side, free of Qt so that the small program that
// answers it (lumvex-library-trial) starts in a millisecond: it opens each
// library named on a line of its standard input and answers "opened" or
// "failed REASON" on a line of its standard output. A failure does not end
// it (what a library needs may fail alone and open with it); it ends at the
// end of its input.
namespace LibraryTrialAnswer {

// The one command-line word that asks for it.
inline constexpr const char* kOption = "--mpv-probe";

// First thing in any probe child: no core file, no crash record (the
// system's reporter is called only for a dumpable process), and the child
// ends with the thread that started it.
void enterChild();

// The answer for `argc`/`argv` whose argv[1] is kOption: the exit status
// (2 with a usage line for any further word). Never returns otherwise.
int answer(int argc, char** argv);

} // namespace LibraryTrialAnswer
