// wortreg: builds the sorted list of distinct word stems of a text file.
//
//   wortreg text.txt ausgabe.ndx
//
// A failure during start-up is reported and waits for the Enter key; a
// failure after it is reported at once. Both end with exit code 1.
#include "app/program.h"

int main(int argc, char** argv) { wortreg::RunProgram(argc, argv); }
