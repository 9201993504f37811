// The program as a whole: start-up, the main loop and the end, with the two
// failure reports. main() is this and nothing else; tests that need the
// whole program with a prepared platform layer call it too.
#ifndef WORTREG_APP_PROGRAM_H_
#define WORTREG_APP_PROGRAM_H_

namespace wortreg {

// Runs the program on its arguments and ends the process: exit code 0
// after a complete run, 1 after a reported failure.
[[noreturn]] void RunProgram(int argc, char** argv);

}  // namespace wortreg

#endif  // WORTREG_APP_PROGRAM_H_
