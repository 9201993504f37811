// Writes, as C++ source, the default order's tailored collator in ICU's
// binary form and the code units of its contractions, for
// WindowsPrebuiltCollation (tailored_collator.h). Run at build time with
// the ICU the program links.
//
//   make_prebuilt_collation prebuilt_collation.cc
#include <unicode/ucol.h>

#include <cstdio>
#include <string>

#include "collation/tailored_collator.h"

namespace wortreg {

// This program makes the prebuilt collation, so it has none.
PrebuiltCollation WindowsPrebuiltCollation() { return {nullptr, 0, {}, {}}; }

}  // namespace wortreg

namespace {

// A char16_t array of `units`, with a 0 behind them.
void WriteUnits(std::FILE* out, const char* name, const std::u16string& units) {
  std::fprintf(out, "\nconst char16_t %s[] = {", name);
  for (size_t i = 0; i < units.size(); ++i) {
    std::fprintf(out, "%s0x%04X,", i % 12 == 0 ? "\n" : "", static_cast<unsigned>(units[i]));
  }
  std::fprintf(out, "\n0};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_prebuilt_collation OUTPUT.cc\n");
    return 2;
  }
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = wortreg::BuildTailoredCollator("", status);
  wortreg::ContractionCodeUnits units;
  if (U_SUCCESS(status)) units = wortreg::ContractionCodeUnitsOf(collator, status);
  std::string binary;
  if (U_SUCCESS(status)) {
    binary.resize(static_cast<size_t>(ucol_cloneBinary(collator, nullptr, 0, &status)));
    status = U_ZERO_ERROR;
    ucol_cloneBinary(collator, reinterpret_cast<uint8_t*>(binary.data()),
                     static_cast<int32_t>(binary.size()), &status);
  }
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "make_prebuilt_collation: %s\n", u_errorName(status));
    return 1;
  }
  std::string temporary = std::string(argv[1]) + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (out == nullptr) {
    std::perror(temporary.c_str());
    return 1;
  }
  std::fprintf(out, "// Made by make_prebuilt_collation for ICU %s.\n", U_ICU_VERSION);
  std::fprintf(out, "#include \"collation/tailored_collator.h\"\n\nnamespace wortreg {\nnamespace {\n\n");
  std::fprintf(out, "const uint8_t kBinary[] = {");
  for (size_t i = 0; i < binary.size(); ++i) {
    std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", static_cast<unsigned char>(binary[i]));
  }
  std::fprintf(out, "\n};\n");
  WriteUnits(out, "kStarting", units.starting);
  WriteUnits(out, "kContinuing", units.continuing);
  std::fprintf(out, "\n}  // namespace\n\n");
  std::fprintf(out, "PrebuiltCollation WindowsPrebuiltCollation() {\n");
  std::fprintf(out, "  return {kBinary, sizeof kBinary, {kStarting, %zu}, {kContinuing, %zu}};\n}\n\n",
               units.starting.size(), units.continuing.size());
  std::fprintf(out, "}  // namespace wortreg\n");
  ucol_close(collator);
  if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
