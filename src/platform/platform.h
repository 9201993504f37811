// The platform layer: every operating-system call of the program goes
// through here, the Windows collation's included. The POSIX side
// is platform_posix.cc with save_file_posix.cc, the Win32 side
// platform_win32.cc; another system needs only files of its own beside
// them.
//
// Calls that can fail return 0 on success or a Windows system error code
// (2 file not found, 3 path not found, 5 access denied, 32 sharing
// violation, ...), which is what the program's messages are made from.
#ifndef WORTREG_PLATFORM_PLATFORM_H_
#define WORTREG_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wortreg::platform {

// What separates directory and file in the names the program makes.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// A file descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

// Prepares the process: standard handles that are closed are taken by a null
// device (so no file the program opens can become standard output), a
// broken pipe is an error return instead of a signal, and the program's own
// file name is remembered for reports.
void InitProcess(const char* argv0);

// The command line as one string, where the platform hands it over so
// (Windows); false where it hands over the arguments split (POSIX).
bool CommandLine(std::string* line);

// Opens an existing file for reading only. Other processes may read it while
// it is open but not write it: a writer that holds it gives 32. A directory
// gives 5. Where given, *shared says whether the file's read position is
// another process's too: standard input's, which the caller's shell may
// read on from where this program leaves it.
int OpenForReading(const std::string& name, FileHandle* file, bool* shared = nullptr);

// Reads up to `capacity` bytes. *got == 0 means the end of the file; a broken
// pipe counts as that end.
int ReadBytes(FileHandle file, char* buffer, size_t capacity, size_t* got);

// Reads up to `capacity` bytes from `offset` on: for a second reader of a
// regular file on another thread. (POSIX leaves the file's position as it
// is; Windows moves it, but there the main loop runs on one thread.)
int ReadBytesAt(FileHandle file, uint64_t offset, char* buffer, size_t capacity, size_t* got);

// The size of an open file in bytes (0 for pipes and devices).
int FileSize(FileHandle file, uint64_t* size);

int CloseFile(FileHandle file);

// Whether every read of the open file comes back by itself: a regular file
// or a disk. A pipe, terminal, socket or device may wait for input for ever.
bool ReadsComeBack(FileHandle file);

// Where the open file is a pipe or FIFO, asks for a buffer of about
// `bytes`, so that the writer goes on writing while the reader is busy
// with what it read; the reads are the same. Does nothing where that is
// not allowed or there is no such buffer to size.
void WidenPipe(FileHandle file, size_t bytes);

// What SaveFile could not do.
enum class SaveFailure { kNone, kCreate, kWrite };
struct SaveResult {
  SaveFailure failure = SaveFailure::kNone;
  int code = 0;
  // Where a failed save could not put the old content back: the name of the
  // file that holds it now. Empty otherwise.
  std::string kept;
};

// Makes `name` hold exactly `data`. A regular file, or a name with no file
// yet, is replaced whole or not at all: the previous content survives every
// failure (in `kept` only where even putting it back failed), and no
// temporary file is left; those a killed run left in the directory are
// removed. Anything else (a terminal, a pipe, a device) is written in place.
SaveResult SaveFile(const std::string& name, std::string_view data);

// Writes to standard output as far as it goes; a failure is ignored. Needs
// no memory.
void WriteToConsole(const char* bytes, size_t length);

// Writes all of `bytes` to standard output: 0, or the error code of the
// write that failed (a full disk, a closed pipe).
int WriteStandardOutput(std::string_view bytes);

// Reads one byte of standard input. *got == 0 means its end.
int ReadConsoleByte(char* byte, size_t* got);
// Gives the byte just read back to standard input where it can be sought
// (a file); elsewhere it stays read.
void UnreadConsoleByte();
bool ConsoleInputIsTerminal();

// True when standard output is a terminal that shows UTF-8.
bool ConsoleOutputIsUtf8();

// The running program's file name without its directory.
const char* ModuleName();

// Offset of a code address within the program's image; the same from run to
// run, wherever the image is loaded.
uint32_t CodeOffset(const void* address);

// The ICU locale for collating text: the user's locale without codeset and
// modifier, "" for the root locale. (On Windows "": the system collates.)
std::string CollationLocale();

#ifdef _WIN32
// The system's collation of code page text in the user's default locale,
// letter case ignored (CompareStringA): negative, zero or positive as a
// sorts before, with or after b.
int CompareInUserLocale(std::string_view a, std::string_view b);
#endif

// Makes the C++ standard streams pass bytes as they are (Windows would turn
// line ends into CR LF and back); nothing elsewhere. For the tools.
void BinaryStandardStreams();

// A random number from the system, different from run to run: the key of
// the word sets' hashes.
uint64_t RandomSeed();

// Memory for the large tables of a run (the word sets, the index): `bytes`
// zeroed bytes straight from the system, on large pages where it offers
// them, so that tables of hundreds of megabytes cost few page faults and
// address translations. Aligned to at least 4096. Throws std::bad_alloc
// when there is none.
void* AllocateLarge(size_t bytes);
// Gives back what AllocateLarge(bytes) gave.
void FreeLarge(void* memory, size_t bytes);
// The bytes AllocateLarge(bytes) takes in fact (whole large pages, or the
// system's granularity): a block of that size costs no more.
size_t LargeAllocationSize(size_t bytes);

// How many processors the process may run on (its affinity), at least 1.
// (Windows: 1; the index is made on one thread there.)
size_t Processors();

// Whether the process's memory is limited (an address-space or data limit,
// ulimit -v or -d), so that the memory of more threads could make a run
// fail that one thread completes, or fail it otherwise.
bool MemoryLimited();

// Keeps the directory `dir` from being replaced by ReplaceDirectory while
// its files are read, so that a reader sees the old files or the new ones,
// never some of each; a replacement waits for the holders. Returns 0 and a
// handle for ReleaseDirectory, or an error code (no such directory: the
// files' own opens then tell).
int HoldDirectory(const std::string& dir, FileHandle* handle);
void ReleaseDirectory(FileHandle handle);

// Makes the directory `dir` hold `files` (name, content) in place of the
// entries `replaced` names, as a whole: the new directory is written and
// made durable beside it, then takes its place in one step once no reader
// holds it (HoldDirectory); other entries are carried over. Replacements
// at the same time take their places one after the other. When it fails,
// `dir` is as it was and nothing written is left behind; what a killed
// replacement left is recovered by the next one. Creates `dir` when it does
// not exist. 0 or an error code.
int ReplaceDirectory(const std::string& dir,
                     const std::vector<std::pair<std::string, std::string>>& files,
                     bool (*replaced)(std::string_view entry));

[[noreturn]] void ExitProcess(int code);

}  // namespace wortreg::platform

#endif  // WORTREG_PLATFORM_PLATFORM_H_
