// The index file: written whole from the index text, or not at all.
#ifndef WORTREG_INDEX_INDEX_FILE_H_
#define WORTREG_INDEX_INDEX_FILE_H_

#include <string>
#include <string_view>

namespace wortreg {

// Makes the named file hold exactly `text` (platform::SaveFile); `name` is
// what messages show. Raises EFCreateError or EWriteError; the file is then
// as it was, or, where even that failed, the write error names the file
// that holds the old index.
void SaveIndexFile(const std::string& name, std::string_view text);

}  // namespace wortreg

#endif  // WORTREG_INDEX_INDEX_FILE_H_
