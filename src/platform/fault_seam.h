// The fault seam of the platform layers. Before each file operation a layer
// asks whether the call is to fail; the program links no_faults.cc, whose
// answer is always no, and the fault-test build of the program
// (tests/fault) links fault_seam.cc, where tests plan faults by the file
// they hit and the operation: "the 2nd read of in.txt fails with EIO".
//
// A file is named as the program names it (the input's argument,
// "rules/end.txt", the index's argument); the new file that replaces the
// index counts as the index.
#ifndef WORTREG_PLATFORM_FAULT_SEAM_H_
#define WORTREG_PLATFORM_FAULT_SEAM_H_

#include <cstdint>
#include <string>

namespace wortreg::platform::faults {

enum class Operation { kOpen, kRead, kWrite, kFsync, kRename, kClose };

// Whether this call of `operation` on the file is to fail: true with *error
// the system error (errno on POSIX, a Windows code on Windows), or with
// *error 0 for a transfer of only part of its bytes.
bool Injected(Operation operation, const std::string& file, int* error);
// The same for a call on an open handle, named by the file it was opened on.
bool Injected(Operation operation, std::intptr_t handle, int* error);

// Bookkeeping of the handles' files: after an open, and at a close.
void Opened(std::intptr_t handle, const std::string& file);
void Closed(std::intptr_t handle);

// An in-memory text (BufferedInput::OpenBytes) given a name: the byte
// from which its reads fail as those of a damaged disk do; UINT64_MAX where
// none is to fail.
uint64_t FailingReadOffset(const std::string& text);

// Plans that the nth call (from 1) of `operation` on `file` fails with
// `error`, or, with error 0, transfers only part of its bytes; with
// `onward`, every call from the nth on. Only in the fault-test build.
void Plan(Operation operation, const std::string& file, int nth, int error, bool onward = false);
// Plans that the reads of the in-memory text named `text` fail from byte
// `offset` on (UINT64_MAX: none). Only in the fault-test build.
void PlanFailingReads(const std::string& text, uint64_t offset);

// A pause point: stops the process at the named step of its work until a
// test lets it go on, so that the test can run another process's steps in
// between, in an order it chooses and without waiting for time to pass.
// Where the directory named by WORTREG_PAUSES holds a FIFO "<step>.at", the
// process writes one byte into it (the test, reading it, knows the process
// has come to the step) and then waits for one byte from the FIFO
// "<step>.go". Nothing in the program, nor on Windows.
void Pause(const char* step);

}  // namespace wortreg::platform::faults

#endif  // WORTREG_PLATFORM_FAULT_SEAM_H_
