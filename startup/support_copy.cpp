/*
 * Runs the support copy in one pass per folder: CopySupportFiles prints its banner, clears
 * read-only on the destination's files, then walks the source listing. Each file is first put to
 * CheckProtectedFile, which loads the protected-files table through LoadProtectedFiles and keeps
 * it for the process. A menu is then compared by MenuDiffers while the destination still holds the
 * old copy, and the file is copied by CopyOne, which adds each failure to a local vector. The
 * version file is only noted during the walk and copied after it, and the local failures then
 * replace whatever the caller's vector held.
 */
#include "startup/support_copy.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/editor/command_line.h"
#include "host/system/files.h"
#include "host/system/wide_text.h"
#include "startup/protected_files.h"

namespace {

// Sixty-six dashes; the tests look for exactly this run.
constexpr wchar_t kDashLine[] = L"------------------------------------------------------------------";

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

void EndWithSeparator(std::wstring& folder) {
  // A text already ending in either slash is left alone, so a '/' ending is not followed by a
  // second separator.
  if (folder.empty() || !IsSeparator(folder.back())) folder += host::kPathSeparator;
}

bool EndsWithMenuExtension(std::wstring_view path) {
  // Only the last four characters are compared, with case ignored, so "ORVANE.MNU" counts; a path
  // shorter than four is no menu.
  return path.size() >= 4 && host::SameNameIgnoringCase(path.substr(path.size() - 4), L".mnu");
}

// A menu file that the destination holds already and that differs from the
// new one.
bool MenuDiffers(const std::wstring& from, const std::wstring& to) {
  if (!EndsWithMenuExtension(from)) return false;
  std::optional<host::FileInfo> source = host::GetFileInfo(from);
  std::optional<host::FileInfo> target = host::GetFileInfo(to);
  // A destination without the file, as in a first copy, gives false, and so does a source whose
  // information cannot be read.
  if (!source || !target) return false;
  return source->size != target->size || source->last_write_time != target->last_write_time;
}

// Copies one file over its destination; true when the copy stands, else
// `failures` gets the destination and why.
bool CopyOne(const std::wstring& from, const std::wstring& to, std::vector<std::wstring>& failures) {
  std::string reason;
  if (!host::CopyFile(from, to, true, &reason)) {
    // The reason arrives as UTF-8 and is decoded to join the wide "PATH: reason" line.
    failures.push_back(to + L": " + host::DecodeUtf8(reason));
    return false;
  }
  std::optional<host::FileInfo> copy = host::GetFileInfo(to);
  // A copy that came out read-only is made writable so the next update can overwrite it; if that
  // fails, the copy still counts.
  if (copy && (copy->attributes & host::kAttributeReadOnly) != 0) (void)host::SetReadOnly(to, false);
  return true;
}

}  // namespace

bool CheckProtectedFile(std::wstring_view sourceFolder, std::wstring_view destinationPath,
                        std::wstring_view fileName, int mode) {
  bool justRead = false;
  const ProtectedFilesTable& table = LoadProtectedFiles(sourceFolder, &justRead);
  // Only the call that actually read the list announces it, and never in a first copy; a table
  // whose file was not read stays silent.
  if (justRead && table.fileRead && !table.names.empty() && mode != kSupportCopyFirst) {
    host::Printf(L"\nFound %i files in \"protected_files.txt\" - those files will not be overwritten.",
                 static_cast<int>(table.names.size()));
  }
  // The empty-list test comes first, so without a list no destination is even looked at; a listed
  // file the destination lacks is still copied.
  if (table.names.empty()) return true;
  if (!host::PathExists(destinationPath)) return true;
  return !IsListedAsProtected(table, fileName);
}

int CopySupportFiles(std::wstring& source, std::wstring& destination, int mode, bool* menuChanged,
                     std::vector<std::wstring>* failures) {
  // Cleared first so the caller sees false when no menu differs or no file is copied.
  if (menuChanged != nullptr) *menuChanged = false;
  std::vector<std::wstring> failed;
  EndWithSeparator(source);
  EndWithSeparator(destination);

  host::Printf(L"\n%ls", kDashLine);
  host::Print(mode != kSupportCopyFirst ? L"\nStart updating Orvane support files"
                                        : L"\nStart copying Orvane support files");
  host::Printf(L"\nFrom: %ls", source.c_str());
  host::Printf(L"\nTo: %ls", destination.c_str());

  // Done before the copy loop so read-only destination files can be overwritten; protected files
  // lose the attribute too, though they are kept.
  for (const host::FileInfo& entry : host::ListFolder(destination + L"*.*")) {
    if ((entry.attributes & host::kAttributeDirectory) != 0) continue;
    if ((entry.attributes & host::kAttributeReadOnly) != 0) (void)host::SetReadOnly(destination + entry.name, false);
  }

  int copied = 0;
  std::optional<std::wstring> versionFile;
  for (const host::FileInfo& entry : host::ListFolder(source + L"*.*")) {
    if ((entry.attributes & host::kAttributeDirectory) != 0) continue;
    const std::wstring from = source + entry.name;
    const std::wstring to = destination + entry.name;
    // The protected check comes before the version-file test, so a listed version file that the
    // destination holds is never copied.
    if (!CheckProtectedFile(source, to, entry.name, mode)) continue;
    if (host::SameNameIgnoringCase(entry.name, kVersionFileName)) {
      versionFile = entry.name;
      continue;
    }
    // Asked before CopyOne, because after the copy the destination no longer holds the user's old
    // menu.
    if (menuChanged != nullptr && MenuDiffers(from, to)) *menuChanged = true;
    if (CopyOne(from, to, failed)) ++copied;
  }
  // Held back after a failure, the version file is no failure of its own.
  if (versionFile && failed.empty() && CopyOne(source + *versionFile, destination + *versionFile, failed)) ++copied;

  host::Printf(mode != kSupportCopyFirst ? L"\n%i files updated." : L"\n%i files copied.", copied);
  host::Printf(L"\n%ls\n", kDashLine);
  // The vector is moved in whole, so entries the caller left in it are dropped.
  if (failures != nullptr) *failures = std::move(failed);
  return copied;
}
