/*
 * Hands the text to platform::SaveFile and turns the failure it reports into an exception,
 * returning normally only when there is none.
 */
#include "index/index_file.h"

#include "platform/platform.h"
#include "support/failures.h"

namespace wortreg {

void SaveIndexFile(const std::string& name, std::string_view text) {
  platform::SaveResult result = platform::SaveFile(name, text);
  switch (result.failure) {
    case platform::SaveFailure::kNone:
      return;
    case platform::SaveFailure::kCreate:
      // No break follows, so this relies on Raise not returning; otherwise control would fall into
      // the write case.
      Raise<EFCreateError>(MessageId::kCannotCreate, name);
    case platform::SaveFailure::kWrite:
      if (!result.kept.empty()) {
        Raise<EWriteError>(MessageId::kWriteFailedOldIndexKept, result.kept);
      }
      Raise<EWriteError>(MessageId::kWriteFailed);
  }
}

}  // namespace wortreg
