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

UNICODE_STRING Counted(std::wstring_view aText) {
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(aText.data());
  text.Length = static_cast<USHORT>(aText.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  return text;
}

}  // namespace

// The system matches the mask it is given on the first call for a handle;
// "*.*" would then ask for a dot in the name, so it is taken as "*".
TFolderListing::TFolderListing(HANDLE aFolder, std::wstring_view aMask)
    : FFolder(aFolder), FMask(aMask == L"*.*" ? L"*" : aMask), FBuffer(kBatchBytes / sizeof(LONGLONG)) {}

bool TFolderListing::Next(TListedEntry& aEntry) {
  FFetched = false;
  for (;;) {
    if (!FHaveBatch) {
      if (FEnded) return false;
      IO_STATUS_BLOCK status{};
      UNICODE_STRING mask = Counted(FMask);
      const NTSTATUS result =
          NtQueryDirectoryFile(FFolder, nullptr, nullptr, nullptr, &status, FBuffer.data(),
                               static_cast<ULONG>(FBuffer.size() * sizeof(LONGLONG)), FileIdFullDirectoryInformation,
                               FALSE, FFirst ? &mask : nullptr, FFirst);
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
    aEntry = {name, entry->FileAttributes, entry->FileId.QuadPart};
    return true;
  }
}

namespace {

// The open never waits for another program's oplock (OpenInFolderWithoutWaiting):
// that open counts as refused, the holder has been told, and a later try may
// pass. A link is opened itself where the system can, and its attributes then
// show it; Wine opens what a link points at.
TOwnedKernelHandle OpenEntry(HANDLE aRoot, std::wstring_view aName, ACCESS_MASK aAccess, bool aFolder,
                             BY_HANDLE_FILE_INFORMATION& aInformation, DWORD& aError) {
  TOwnedKernelHandle opened =
      OpenInFolderWithoutWaiting(aRoot, aName, aAccess | FILE_READ_ATTRIBUTES, kShareAll, odOpen, aFolder, aError);
  if (!opened) return {};
  if (!GetFileInformationByHandle(opened.Get(), &aInformation)) {
    aError = GetLastError();
    return {};
  }
  return opened;
}

LONGLONG FileIdOf(const BY_HANDLE_FILE_INFORMATION& aInformation) {
  return (static_cast<LONGLONG>(aInformation.nFileIndexHigh) << 32) | aInformation.nFileIndexLow;
}

}  // namespace

bool VolumeFileIdOf(HANDLE aHandle, TVolumeFileId& aIdentity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(aHandle, &information)) return false;
  aIdentity.Volume = information.dwVolumeSerialNumber;
  aIdentity.FileId = FileIdOf(information);
  return true;
}

// Under Wine, which opens what a link points at and shows no link, the
// listing showed one (or the identity of what stood there when it listed),
// and the two disagree.
TOwnedKernelHandle OpenListedEntry(HANDLE aFolder, const TListedEntry& aEntry, ACCESS_MASK aAccess, DWORD& aError) {
  BY_HANDLE_FILE_INFORMATION information;
  TOwnedKernelHandle opened =
      OpenEntry(aFolder, aEntry.Name, aAccess, aEntry.Attributes & FILE_ATTRIBUTE_DIRECTORY, information, aError);
  if (!opened) return opened;
  const DWORD link = FILE_ATTRIBUTE_REPARSE_POINT;
  if (FileIdOf(information) != aEntry.FileId || (information.dwFileAttributes & link) != (aEntry.Attributes & link)) {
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

DWORD SetDeleted(HANDLE aEntry) {
  return CallWithinLimit([aEntry] {  // may break an oplock granted since the open, and wait on it
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(aEntry, FileDispositionInfo, &disposition, sizeof(disposition)) ? ERROR_SUCCESS
                                                                                                       : GetLastError();
  });
}

}  // namespace

// A read-only entry refuses the delete. The listing's attributes spare a look
// in the common case; a refusal looks again, since the attribute may have
// been set after the listing.
DWORD DeleteOpenedEntry(HANDLE aEntry, DWORD aAttributes) {
  if (aAttributes & FILE_ATTRIBUTE_READONLY) SetAttributes(aEntry, aAttributes & ~FILE_ATTRIBUTE_READONLY);
  DWORD error = SetDeleted(aEntry);
  if (error != ERROR_ACCESS_DENIED) return error;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(aEntry, &information) || !(information.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
    return error;
  if (SetAttributes(aEntry, information.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY) != ERROR_SUCCESS) return error;
  return SetDeleted(aEntry);
}

// The path is opened in one call, and what was opened is then asked for the
// name the system knows it by: a junction or link on the way leads to
// another name (Windows resolves each one it passes; Wine resolves Linux
// links), and the entry's own attributes show a link that was opened itself.
TOwnedKernelHandle OpenWithoutLinks(const std::wstring& aPath, ACCESS_MASK aAccess, bool aFolder, DWORD& aError) {
  // CreateFileW has no way to ask for FILE_COMPLETE_IF_OPLOCKED; the object
  // manager's form of the path goes to NtCreateFile instead.
  const std::wstring path = ExtendedLengthPath(aPath);
  BY_HANDLE_FILE_INFORMATION information;
  TOwnedKernelHandle opened = OpenEntry(nullptr, L"\\??\\" + path.substr(4), aAccess, aFolder, information, aError);
  if (!opened) return opened;
  std::wstring asked = OrdinaryPath(path);
  if (asked.size() > 3 && asked.back() == L'\\') asked.pop_back();
  const std::wstring known = FinalPathOf(opened.Get());
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || known.empty() ||
      CompareStringOrdinal(known.c_str(), -1, asked.c_str(), -1, TRUE) != CSTR_EQUAL) {
    aError = kEntryChangedError;
    return {};
  }
  return opened;
}

DWORD DeleteWithoutLinks(const std::wstring& aPath, bool aFolder) {
  DWORD error = ERROR_SUCCESS;
  const TOwnedKernelHandle entry = OpenWithoutLinks(aPath, DELETE | FILE_WRITE_ATTRIBUTES, aFolder, error);
  return entry ? DeleteOpenedEntry(entry.Get(), 0) : error;
}
