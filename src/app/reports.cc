#include "app/reports.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/code_page.h"
#include "support/messages.h"

namespace wortreg {
namespace {

// Writes code page 1252 text to the console: as stored, or as UTF-8 on a
// terminal that shows UTF-8. Uses a fixed buffer, never the heap.
void Put(std::string_view text) {
  if (!platform::ConsoleOutputIsUtf8()) {
    platform::WriteToConsole(text.data(), text.size());
    return;
  }
  char out[512];
  size_t n = 0;
  for (unsigned char c : text) {
    if (n + 3 > sizeof(out)) {
      platform::WriteToConsole(out, n);
      n = 0;
    }
    unsigned code = Cp1252CodePoint(c);
    if (code < 0x80) {
      out[n++] = static_cast<char>(code);
    } else if (code < 0x800) {
      out[n++] = static_cast<char>(0xC0 | (code >> 6));
      out[n++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out[n++] = static_cast<char>(0xE0 | (code >> 12));
      out[n++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  platform::WriteToConsole(out, n);
}

// Writes bytes of the user's (a name, a word) as they are: they are not
// the program's code page 1252 text.
void PutUserBytes(std::string_view bytes) { platform::WriteToConsole(bytes.data(), bytes.size()); }

// A failure's message: its own text as Put does, the user's bytes as they are.
void PutMessage(const Exception& failure) {
  std::string_view message = failure.Message();
  Put(message.substr(0, failure.UserBegin()));
  PutUserBytes(message.substr(failure.UserBegin(), failure.UserEnd() - failure.UserBegin()));
  Put(message.substr(failure.UserEnd()));
}

// "Exception %s in Modul %s bei %p.\n%s%s", written piece by piece.
void PutAfterStartupReport(const Exception& failure) {
  char position[9];
  std::snprintf(position, sizeof(position), "%08X",
                static_cast<unsigned>(platform::CodeOffset(failure.RaiseAddress())));
  const std::string& message = failure.Message();
  std::vector<std::string_view> pieces = MessagePieces(MessageId::kAfterStartupReport);
  Put(pieces[0]);
  Put(failure.ClassName());
  Put(pieces[1]);
  PutUserBytes(platform::ModuleName());
  Put(pieces[2]);
  Put(position);
  Put(pieces[3]);
  PutMessage(failure);
  if (!message.empty() && message.back() != '.') Put(".");
  Put("\r\n");
}

// Reads one line of standard input and throws it away: up to a CR (with an
// LF right behind it), an LF, a 0x1A byte or the end of the input.
void DiscardInputLine() {
  for (;;) {
    char c;
    size_t got = 0;
    int error = platform::ReadConsoleByte(&c, &got);
    if (error != 0) Raise<EInOutError>(error);
    if (got == 0 || c == '\n' || c == 0x1A) return;
    if (c == '\r') {
      // A terminal sends nothing more after the key; anything else may hold
      // the LF of a CR LF pair. Another byte belongs to what follows, and a
      // file gets it back.
      if (!platform::ConsoleInputIsTerminal() && platform::ReadConsoleByte(&c, &got) == 0 &&
          got == 1 && c != '\n') {
        platform::UnreadConsoleByte();
      }
      return;
    }
  }
}

}  // namespace

void StartupFailureReport(const Exception& failure) {
  Put(MessageText(MessageId::kStartupFailure));
  Put("\r\n");
  Put("  ");
  PutMessage(failure);
  Put("\r\n");
  Put(MessageText(MessageId::kPressEnter));
  Put("\r\n");
  try {
    DiscardInputLine();
  } catch (const Exception& read_failure) {
    AfterStartupFailureReport(read_failure);
  }
  platform::ExitProcess(1);
}

void AfterStartupFailureReport(const Exception& failure) {
  PutAfterStartupReport(failure);
  platform::ExitProcess(1);
}

const void* CallerAddress() { return __builtin_return_address(0); }

}  // namespace wortreg
