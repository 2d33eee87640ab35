#include "FolderEntries.h"

#include <winternl.h>

#include <utility>

#include "BoundedCall.h"
#include "LongPaths.h"
#include "OpenInFolder.h"

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE aFile, HANDLE aEvent, PVOID aApcRoutine, PVOID aApcContext,
                                               PIO_STATUS_BLOCK aStatus, PVOID aBuffer, ULONG aLength,
                                               FILE_INFORMATION_CLASS aClass, BOOLEAN aSingleEntry,
                                               PUNICODE_STRING aMask, BOOLEAN aRestartScan);

namespace {

constexpr NTSTATUS kStatusNoMoreFiles = static_cast<NTSTATUS>(0x80000006);
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Large enough for a few hundred entries a call, small enough to keep one per
// folder of the current branch of a deep tree.
constexpr size_t kBatchBytes = 16 * 1024;

bool IsDotEntry(std::wstring_view aName) { return aName == L"." || aName == L".."; }

// The system's file search turns a mask into its own wildcards before the
// file system sees it; these are they, matched below.
constexpr wchar_t kAnyRunBeforeLastDot = L'<';  // "*" before a dot, or a lone "*" of a mask that ended in a dot
constexpr wchar_t kOneOrNoneBeforeDot = L'>';   // every "?"
constexpr wchar_t kDotOrEnd = L'"';             // a dot before "?" or "*"

std::wstring SystemMask(std::wstring_view aMask) {
  const bool endsInDot = !aMask.empty() && aMask.back() == L'.';
  // A name's trailing dots and spaces are not part of it.
  while (!aMask.empty() && (aMask.back() == L'.' || aMask.back() == L' ')) aMask.remove_suffix(1);
  std::wstring mask(aMask);
  if (mask == L"*.*") return L"*";
  for (size_t i = 0; i < mask.size(); ++i) {
    if (i > 0 && mask[i] == L'.' && mask[i - 1] == L'*') mask[i - 1] = kAnyRunBeforeLastDot;
    if (mask[i] == L'?' || mask[i] == L'*') {
      if (mask[i] == L'?') mask[i] = kOneOrNoneBeforeDot;
      if (i > 0 && mask[i - 1] == L'.') mask[i - 1] = kDotOrEnd;
    }
  }
  if (endsInDot && !mask.empty() && mask.back() == L'*') mask.back() = kAnyRunBeforeLastDot;
  return mask;
}

bool SameLetter(wchar_t aOne, wchar_t aOther) {
  return aOne == aOther || CompareStringOrdinal(&aOne, 1, &aOther, 1, TRUE) == CSTR_EQUAL;
}

// aName from aAt on against aMask (in the system's wildcards) from aMaskAt on;
// aLastDot is the position of aName's last dot (npos: none).
bool MatchFrom(std::wstring_view aName, size_t aAt, std::wstring_view aMask, size_t aMaskAt, size_t aLastDot) {
  for (; aMaskAt < aMask.size(); ++aMaskAt) {
    const wchar_t wild = aMask[aMaskAt];
    const bool atEnd = aAt == aName.size();
    switch (wild) {
      case L'*':
        for (size_t next = aAt; next <= aName.size(); ++next)
          if (MatchFrom(aName, next, aMask, aMaskAt + 1, aLastDot)) return true;
        return false;
      case kAnyRunBeforeLastDot:
        // Takes no further than the name's last dot, never the dot itself.
        for (size_t next = aAt; next <= aName.size() && (aLastDot == std::wstring_view::npos || next <= aLastDot); ++next)
          if (MatchFrom(aName, next, aMask, aMaskAt + 1, aLastDot)) return true;
        return false;
      case kOneOrNoneBeforeDot:
        if (!atEnd && aName[aAt] != L'.') ++aAt;
        break;
      case kDotOrEnd:
        if (atEnd) break;
        if (aName[aAt] != L'.') return false;
        ++aAt;
        break;
      default:
        if (atEnd || !SameLetter(aName[aAt], wild)) return false;
        ++aAt;
    }
  }
  return aAt == aName.size();
}

}  // namespace

bool IsUsableFileId(LONGLONG aFileId) { return aFileId != 0 && aFileId != -1; }

bool IsEntryGone(DWORD aError) { return aError == ERROR_FILE_NOT_FOUND || aError == ERROR_PATH_NOT_FOUND; }

bool MatchesMask(std::wstring_view aName, std::wstring_view aMask) {
  if (aMask.empty()) return false;
  const std::wstring mask = SystemMask(aMask);
  if (mask == L"*") return true;
  return !mask.empty() && MatchFrom(aName, 0, mask, 0, aName.rfind(L'.'));
}

// The listing asks the system for every entry and matches the mask itself:
// the system would take a mask of its own wildcards only (the file search
// translates one first, and file systems differ in what else they do with
// it), and reads an empty one as "every entry".
TFolderListing::TFolderListing(HANDLE aFolder, std::wstring_view aMask)
    : FFolder(aFolder),
      FMask(SystemMask(aMask)),
      FEverything(FMask == L"*"),
      FBuffer(kBatchBytes / sizeof(LONGLONG)),
      FEnded(aMask.empty() || FMask.empty()) {}

bool TFolderListing::Next(TListedEntry& aEntry) {
  FFetched = false;
  for (;;) {
    if (!FHaveBatch) {
      if (FEnded) return false;
      IO_STATUS_BLOCK status{};
      const NTSTATUS result =
          NtQueryDirectoryFile(FFolder, nullptr, nullptr, nullptr, &status, FBuffer.data(),
                               static_cast<ULONG>(FBuffer.size() * sizeof(LONGLONG)), FileIdFullDirectoryInformation,
                               FALSE, nullptr, FFirst);
      FFirst = false;
      if (result < 0 || result == kStatusNoMoreFiles || status.Information == 0) {
        FEnded = true;
        return false;
      }
      FHaveBatch = true;
      FFetched = true;
      FOffset = 0;
    }
    const auto* entry =
        reinterpret_cast<const FILE_ID_FULL_DIR_INFORMATION*>(reinterpret_cast<const char*>(FBuffer.data()) + FOffset);
    if (entry->NextEntryOffset == 0)
      FHaveBatch = false;
    else
      FOffset += entry->NextEntryOffset;
    const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
    if (IsDotEntry(name)) continue;
    if (!FEverything && !MatchFrom(name, 0, FMask, 0, name.rfind(L'.'))) continue;
    aEntry = {name, entry->FileAttributes, entry->FileId.QuadPart};
    return true;
  }
}

namespace {

// What the check of an opened entry needs, and no more: a full information
// query asks the volume for its serial and more on every call.
struct TOpenedEntry {
  LONGLONG FileId = 0;
  DWORD Attributes = 0;
};

DWORD Query(HANDLE aHandle, void* aInformation, ULONG aSize, FILE_INFORMATION_CLASS aClass) {
  IO_STATUS_BLOCK status{};
  const NTSTATUS result = NtQueryInformationFile(aHandle, &status, aInformation, aSize, aClass);
  return result >= 0 ? ERROR_SUCCESS : RtlNtStatusToDosError(result);
}

DWORD AttributesOf(HANDLE aHandle, DWORD& aAttributes) {
  FILE_ATTRIBUTE_TAG_INFORMATION tag{};
  const DWORD error = Query(aHandle, &tag, sizeof(tag), FileAttributeTagInformation);
  aAttributes = tag.FileAttributes;
  return error;
}

// The open never waits for another program's oplock (OpenInFolderWithoutWaiting):
// that open counts as refused, the holder has been told, and a later try may
// pass. A link is opened itself where the system can, and its attributes then
// show it; Wine opens what a link points at.
TOwnedKernelHandle OpenEntry(HANDLE aRoot, std::wstring_view aName, ACCESS_MASK aAccess, bool aFolder,
                             TOpenedEntry& aOpened, DWORD& aError) {
  TOwnedKernelHandle opened =
      OpenInFolderWithoutWaiting(aRoot, aName, aAccess | FILE_READ_ATTRIBUTES, kShareAll, odOpen, aFolder, aError);
  if (!opened) return {};
  FILE_INTERNAL_INFORMATION id{};
  aError = Query(opened.Get(), &id, sizeof(id), FileInternalInformation);
  if (aError == ERROR_SUCCESS) aError = AttributesOf(opened.Get(), aOpened.Attributes);
  if (aError != ERROR_SUCCESS) return {};
  aOpened.FileId = id.IndexNumber.QuadPart;
  return opened;
}

}  // namespace

// Under Wine, which opens what a link points at and shows no link, the
// listing showed one (or the identity of what stood there when it listed),
// and the two disagree.
TOwnedKernelHandle OpenListedEntry(HANDLE aFolder, const TListedEntry& aEntry, ACCESS_MASK aAccess, DWORD& aError) {
  TOpenedEntry information;
  TOwnedKernelHandle opened =
      OpenEntry(aFolder, aEntry.Name, aAccess, aEntry.Attributes & FILE_ATTRIBUTE_DIRECTORY, information, aError);
  if (!opened) return opened;
  const DWORD link = FILE_ATTRIBUTE_REPARSE_POINT;
  const bool idsTell = IsUsableFileId(aEntry.FileId) && IsUsableFileId(information.FileId);
  if ((idsTell && information.FileId != aEntry.FileId) || (information.Attributes & link) != (aEntry.Attributes & link)) {
    aError = kEntryChangedError;
    return {};
  }
  return opened;
}

namespace {

// Only the attributes a caller may set; the others describe the entry.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD SetAttributes(HANDLE aEntry, DWORD aAttributes) {
  FILE_BASIC_INFO basic{};  // times of zero stay as they are, and so do attributes of zero
  aAttributes &= kSettableAttributes;
  basic.FileAttributes = aAttributes ? aAttributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(aEntry, FileBasicInfo, &basic, sizeof(basic)) ? ERROR_SUCCESS : GetLastError();
}

// Whether a refusal of the POSIX form is the system's refusal of the form
// itself (an unknown class, or flags the file system does not take) rather
// than of this delete.
bool FormRefused(DWORD aError) {
  return aError == ERROR_INVALID_PARAMETER || aError == ERROR_NOT_SUPPORTED || aError == ERROR_INVALID_FUNCTION ||
         aError == ERROR_CALL_NOT_IMPLEMENTED;
}

// FileDispositionInfoEx, which the headers show only to builds for Windows 10
// 1607 and later; older systems refuse it at run time.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// The one call that marks an opened entry deleted; aIgnoreReadOnly lets a
// read-only file go without its attribute being cleared first. The call may
// break an oplock granted since the open and wait on it, so it runs within a
// limit; what it uses is copied in, since a call past its limit may outlive
// this function.
DWORD SetDeleted(HANDLE aEntry, bool aIgnoreReadOnly, TDeleteForm& aForm) {
  if (!aForm.ClassicOnly) {
    const DWORD error = CallWithinLimit([aEntry, aIgnoreReadOnly] {
      FILE_DISPOSITION_INFO_EX disposition{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                           (aIgnoreReadOnly ? FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE : 0u)};
      return SetFileInformationByHandle(aEntry, kDispositionInfoEx, &disposition, sizeof(disposition))
                 ? ERROR_SUCCESS
                 : GetLastError();
    });
    if (!FormRefused(error)) return error;
    aForm.ClassicOnly = true;
  }
  return CallWithinLimit([aEntry] {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(aEntry, FileDispositionInfo, &disposition, sizeof(disposition)) ? ERROR_SUCCESS
                                                                                                       : GetLastError();
  });
}

// Clears the read-only attribute (one of aAttributes) of the file held by
// aFile and asks for its delete again; aRefusal is the answer when that is
// not done. Attributes belong to the file, not to the name: a file with
// another name, which may lie outside what is being deleted (a hard link to
// a file elsewhere), keeps its attribute and its refusal, and a file whose
// delete is still refused gets its attribute back. Either way a file that
// stays is left as it was.
DWORD DeleteClearingReadOnly(HANDLE aFile, DWORD aAttributes, DWORD aRefusal, TDeleteForm& aForm) {
  FILE_STANDARD_INFORMATION standard{};
  if (Query(aFile, &standard, sizeof(standard), FileStandardInformation) != ERROR_SUCCESS ||
      standard.NumberOfLinks != 1 || SetAttributes(aFile, aAttributes & ~FILE_ATTRIBUTE_READONLY) != ERROR_SUCCESS)
    return aRefusal;
  const DWORD error = SetDeleted(aFile, true, aForm);
  if (error != ERROR_SUCCESS) SetAttributes(aFile, aAttributes);
  return error;
}

}  // namespace

// In the classic form a read-only file refuses the delete: the listing's
// attributes spare that try in the common case. A refusal looks again, since
// the attribute may have been set, or taken off, after the listing.
DWORD DeleteOpenedFile(HANDLE aFile, DWORD aListedAttributes, TDeleteForm& aForm) {
  const bool refusalKnown = aForm.ClassicOnly && (aListedAttributes & FILE_ATTRIBUTE_READONLY);
  const DWORD error = refusalKnown ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : SetDeleted(aFile, true, aForm);
  if (error != ERROR_ACCESS_DENIED) return error;
  DWORD attributes = 0;
  if (AttributesOf(aFile, attributes) != ERROR_SUCCESS) return error;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return refusalKnown ? SetDeleted(aFile, true, aForm) : error;
  return DeleteClearingReadOnly(aFile, attributes, error, aForm);
}

DWORD DeleteOpenedFolder(HANDLE aFolder, TDeleteForm& aForm) { return SetDeleted(aFolder, false, aForm); }

// The path is opened in one call, and what was opened is then asked for the
// name the system knows it by: a junction or link on the way leads to
// another name (Windows resolves each one it passes; Wine resolves Linux
// links), and the entry's own attributes show a link that was opened itself.
TOwnedKernelHandle OpenWithoutLinks(const std::wstring& aPath, ACCESS_MASK aAccess, bool aFolder, DWORD& aError) {
  // CreateFileW has no way to ask for FILE_COMPLETE_IF_OPLOCKED; the object
  // manager's form of the path goes to NtCreateFile instead.
  const std::wstring path = ExtendedLengthPath(aPath);
  TOpenedEntry information;
  TOwnedKernelHandle opened = OpenEntry(nullptr, L"\\??\\" + path.substr(4), aAccess, aFolder, information, aError);
  if (!opened) return opened;
  std::wstring asked = OrdinaryPath(path);
  if (asked.size() > 3 && asked.back() == L'\\') asked.pop_back();
  const std::wstring known = FinalPathOf(opened.Get());
  if ((information.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) || known.empty() ||
      CompareStringOrdinal(known.c_str(), -1, asked.c_str(), -1, TRUE) != CSTR_EQUAL) {
    aError = kEntryChangedError;
    return {};
  }
  return opened;
}

DWORD DeleteWithoutLinks(const std::wstring& aPath, bool aFolder) {
  DWORD error = ERROR_SUCCESS;
  const TOwnedKernelHandle entry = OpenWithoutLinks(aPath, DELETE | FILE_WRITE_ATTRIBUTES, aFolder, error);
  if (!entry) return error;
  TDeleteForm form;
  return aFolder ? DeleteOpenedFolder(entry.Get(), form) : DeleteOpenedFile(entry.Get(), 0, form);
}
