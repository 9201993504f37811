// Replacing a directory as a whole, and holding it against that (see
// replace_directory_posix.cc). Windows renames no directory that is open
// without delete sharing: a reader holds the rule directory so while it
// reads, and the replacement, which moves the old directory aside and the
// new one into its name, waits for it. Between the two moves the name is
// missing for a moment; a reader then fails to open, and mixes nothing.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace wortreg::platform {
namespace {

DWORD WriteNewFile(const std::string& path, std::string_view content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = 0;
  while (error == 0 && !content.empty()) {
    DWORD wrote = 0;
    DWORD piece = content.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(content.size());
    if (!WriteFile(file, content.data(), piece, &wrote, nullptr)) error = GetLastError();
    content.remove_prefix(wrote);
  }
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  return error;
}

DWORD ListEntries(const std::string& dir, std::vector<std::pair<std::string, bool>>* entries) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError();
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    entries->emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return 0;
}

void RemoveMadeDirectory(const std::string& dir) {
  std::vector<std::pair<std::string, bool>> entries;
  ListEntries(dir, &entries);
  for (const auto& [name, is_dir] : entries) {
    if (!is_dir) DeleteFileA((dir + "\\" + name).c_str());
  }
  RemoveDirectoryA(dir.c_str());
}

// A name beside `target` that nothing holds yet.
std::string FreeNameBeside(const std::string& target, const char* kind) {
  for (unsigned n = GetTickCount();; ++n) {
    std::string name = target + "." + kind + "-" + std::to_string(n % 1000000);
    if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) return name;
  }
}

// Makes a new directory beside `target`. A name found free may be taken
// by another build before the directory is made: the make, which fails
// where the name is taken, tells, and another name is tried.
DWORD MakeBeside(const std::string& target, std::string* made) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::string name = FreeNameBeside(target, "neu");
    if (CreateDirectoryA(name.c_str(), nullptr)) {
      *made = name;
      return 0;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return GetLastError();
  }
  return ERROR_ALREADY_EXISTS;
}

DWORD WriteBeside(const std::string& target, bool exists,
                  const std::vector<std::pair<std::string, std::string>>& files,
                  bool (*replaced)(std::string_view), std::string* made,
                  std::vector<std::string>* moved) {
  if (DWORD error = MakeBeside(target, made)) return error;
  const std::string& name = *made;
  for (const auto& [file, content] : files) {
    if (DWORD error = WriteNewFile(name + "\\" + file, content)) return error;
  }
  if (!exists) return 0;
  std::vector<std::pair<std::string, bool>> entries;
  if (DWORD error = ListEntries(target, &entries)) return error;
  for (const auto& [entry, is_dir] : entries) {
    if (replaced(entry)) continue;
    std::string from = target + "\\" + entry, to = name + "\\" + entry;
    if (is_dir) {
      moved->push_back(entry);
    } else if (!CreateHardLinkA(to.c_str(), from.c_str(), nullptr) &&
               !CopyFileA(from.c_str(), to.c_str(), TRUE)) {
      return GetLastError();
    }
  }
  return 0;
}

// Moves, waiting up to 10 s while a reader holds the directory.
bool MoveWhenFree(const std::string& from, const std::string& to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
    DWORD error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == 200) {
      SetLastError(error);
      return false;
    }
    Sleep(50);
  }
}

// Moves `target` aside to a free name (*old), waiting for its readers as
// MoveWhenFree does; a name taken between the look and the move is
// replaced by another.
bool MoveAside(const std::string& target, std::string* old) {
  for (int tries = 0; tries < 1000; ++tries) {
    *old = FreeNameBeside(target, "alt");
    if (MoveWhenFree(target, *old)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

}  // namespace

int HoldDirectory(const std::string& dir, FileHandle* handle) {
  HANDLE held = CreateFileA(dir.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (held == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  *handle = reinterpret_cast<FileHandle>(held);
  return 0;
}

void ReleaseDirectory(FileHandle handle) {
  if (handle != kNoFile) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

int ReplaceDirectory(const std::string& dir,
                     const std::vector<std::pair<std::string, std::string>>& files,
                     bool (*replaced)(std::string_view entry)) {
  std::string target = dir;
  while (target.size() > 1 && (target.back() == '\\' || target.back() == '/')) target.pop_back();
  DWORD attributes = GetFileAttributesA(target.c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ERROR_DIRECTORY;
  std::string made;
  std::vector<std::string> moved;
  DWORD error = WriteBeside(target, exists, files, replaced, &made, &moved);
  if (error == 0 && !exists && !MoveFileExA(made.c_str(), target.c_str(), 0)) error = GetLastError();
  if (error != 0 || !exists) {
    if (error != 0 && !made.empty()) RemoveMadeDirectory(made);
    return static_cast<int>(error);
  }
  std::string old;
  if (!MoveAside(target, &old)) {
    error = GetLastError();
    RemoveMadeDirectory(made);
    return static_cast<int>(error);
  }
  if (!MoveFileExA(made.c_str(), target.c_str(), 0)) {
    error = GetLastError();
    MoveFileExA(old.c_str(), target.c_str(), 0);
    RemoveMadeDirectory(made);
    return static_cast<int>(error);
  }
  for (const std::string& name : moved) {
    MoveFileExA((old + "\\" + name).c_str(), (target + "\\" + name).c_str(), 0);
  }
  RemoveMadeDirectory(old);
  return 0;
}

}  // namespace wortreg::platform
