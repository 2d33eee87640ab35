#include "FolderTree.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "FileIdentity.h"
#include "FolderEntries.h"
#include "Handles.h"
#include "LongPaths.h"
#include "SysUtils.h"

TResourceString s_err_ListedFileNotOpened{L"Файл %s есть в списке своей папки, но открыть его для удаления не удалось."};

void FolderTree_Initialization() { REGISTER_RESOURCE_STRINGS(s_err_ListedFileNotOpened); }

namespace {

bool IsFolder(DWORD aAttributes) { return aAttributes & FILE_ATTRIBUTE_DIRECTORY; }

// The removal runs with administrator rights over a tree that others may have
// written into. A junction, mount point or directory link inside it could lead
// anywhere on the machine, so such an entry is never entered: its contents are
// neither listed for copying or deleting nor searched for folders. A move or a
// delete still takes the link itself for a folder, and removing it like an
// empty folder removes the link, never what it points at.
bool MayEnter(DWORD aAttributes) { return !(aAttributes & FILE_ATTRIBUTE_REPARSE_POINT); }

constexpr ACCESS_MASK kListAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE;
// A file's attributes are written where the system wants a read-only one
// cleared before its delete; a folder's never are.
constexpr ACCESS_MASK kFileDeleteAccess = DELETE | FILE_WRITE_ATTRIBUTES;
constexpr ACCESS_MASK kFolderDeleteAccess = DELETE;

// A folder opened to be listed and, when aForDelete, removed once emptied.
// One that may be listed but not deleted is still opened, so that what it
// holds is reached.
TOwnedKernelHandle OpenListedFolder(HANDLE aParent, const TListedEntry& aEntry, bool aForDelete, DWORD& aError) {
  TOwnedKernelHandle folder =
      OpenListedEntry(aParent, aEntry, kListAccess | (aForDelete ? kFolderDeleteAccess : 0), aError);
  if (!folder && aForDelete && aError == ERROR_ACCESS_DENIED) folder = OpenListedEntry(aParent, aEntry, kListAccess, aError);
  return folder;
}

// aFolder (ending in "\") as the system opens it: without its last "\",
// except a drive's root, which without it names the volume's device.
std::wstring OpenablePath(const std::wstring& aFolder) {
  const std::wstring path = ExcludeTrailingPathDelimiter(aFolder);
  return !path.empty() && path.back() == L':' ? aFolder : path;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The start folder opened to be listed, taken as the caller gave it (a link
// there is followed).
TOwnedKernelHandle OpenStartFolder(const std::wstring& aFolder, DWORD& aError) {
  TOwnedKernelHandle folder(CreateFileW(OpenablePath(aFolder).c_str(), kListAccess | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                                        kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  aError = folder ? ERROR_SUCCESS : GetLastError();
  return folder;
}

// The start folder opened to be removed. Where the caller named a link, the
// link itself goes, as the system's own folder removal takes it; what it
// leads to was emptied as given, and stays.
TOwnedKernelHandle OpenStartFolderItself(const std::wstring& aFolder, DWORD& aError) {
  TOwnedKernelHandle folder(CreateFileW(OpenablePath(aFolder).c_str(), DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                                        kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  aError = folder ? ERROR_SUCCESS : GetLastError();
  return folder;
}

// Lists the folder held by aRoot (its path aFolder ending in "\") for aMask and,
// depth first, every subfolder that aVisit hands back opened, handing aVisit
// each entry but "." and ".." with its full path and the handle of the folder
// it was listed in, in the order the file system delivers them; a folder's
// own entries come right after it, before its next sibling. Each folder
// aVisit opened is handed to aLeave (path with its "\", its handle, its
// parent's handle and its entry there) once its listing has ended; aRoot
// itself is not. aListed hears of each batch of
// a folder's entries once it is listed and before any of them is handed on.
// Open folders are kept on a stack of their own rather than the thread's, so
// a tree of any depth cannot overflow it, and what the walk holds is the
// folders of the current branch, however large the tree.
template <typename TVisit, typename TLeave, typename TListed>
void SearchTree(HANDLE aRoot, const std::wstring& aFolder, const std::wstring& aMask, TVisit&& aVisit,
                TLeave&& aLeave, TListed&& aListed) {
  struct TOpenFolder {
    std::wstring Path;
    TOwnedKernelHandle Handle;
    TFolderListing Listing;
    std::wstring Name;  // as its parent listed it, with the attributes and identity below
    DWORD Attributes;
    LONGLONG FileId;
  };
  std::vector<TOpenFolder> folders;
  folders.push_back({aFolder, TOwnedKernelHandle(), TFolderListing(aRoot, aMask), {}, 0, 0});
  TListedEntry entry;
  while (!folders.empty()) {
    TOpenFolder& current = folders.back();
    if (!current.Listing.Next(entry)) {
      TOpenFolder ended = std::move(current);
      folders.pop_back();
      if (folders.empty()) break;
      const HANDLE parent = folders.back().Handle ? folders.back().Handle.Get() : aRoot;
      aLeave(ended.Path, std::move(ended.Handle), parent, TListedEntry{ended.Name, ended.Attributes, ended.FileId});
      continue;
    }
    if (current.Listing.FetchedBatch()) aListed(current.Path);
    std::wstring path = current.Path;
    path += entry.Name;
    const HANDLE listedIn = current.Handle ? current.Handle.Get() : aRoot;
    TOwnedKernelHandle subfolder = aVisit(path, listedIn, entry);
    if (subfolder) {
      const HANDLE held = subfolder.Get();
      folders.push_back({path + L'\\', std::move(subfolder), TFolderListing(held, aMask), std::wstring(entry.Name),
                         entry.Attributes, entry.FileId});
    }
  }
}

// Every path the processor hands the system is in the extended-length form, so
// that names ending in a dot or a space and paths longer than MAX_PATH are
// reached like any other; the callback sees the paths in the caller's form.
//
// The tree is walked twice, each folder listed once a walk. The first walk
// acts on each file as the listing delivers it, with the attributes the
// listing gave; the second removes each folder once everything inside it has
// been tried. Nothing is collected: the walk holds the folders of the current
// branch only, so a tree of any size costs the same memory.
//
// Every folder is listed through its handle, and every entry is opened
// relative to the handle of the folder it was listed in, checked to be the
// entry the listing showed, and deleted through its own handle: a folder
// swapped for a link after it was listed is not entered, and nothing a link
// leads to is deleted. Paths serve the callback, the outcome and the copies.
//
// Files that appear while the walk runs are acted on when their folder's
// listing shows them, and not when it has passed them; the walk never comes
// back to a folder, so no file is acted on twice.
class TFolderTreeProcessor {
public:
  TFolderTreeProcessor(std::wstring aSource, std::wstring aTarget, const std::wstring& aMask, bool aRecursive,
                       bool aClearReadOnly, const TBeforeFileCopyEvent& aOnBeforeCopy, TFolderTreeOutcome* aOutcome,
                       const TFolderListedHook* aOnListed)
      : FSource(ExtendedLengthPath(aSource)),
        FTarget(ExtendedLengthPath(aTarget)),
        FCallerSource(std::move(aSource)),
        FCallerTarget(std::move(aTarget)),
        FMask(aMask),
        FRecursive(aRecursive),
        FClearReadOnly(aClearReadOnly),
        FOnBeforeCopy(aOnBeforeCopy),
        FOutcome(aOutcome),
        FOnListed(aOnListed) {}

  void Run(TFolderTreeAction aAction) {
    if (aAction != ftaCopy && aAction != ftaMove && aAction != ftaDelete) return;
    if (!ProcessFiles(aAction)) return;
    if (aAction == ftaCopy) return;
    // Best effort: a folder that still holds something stays.
    RemoveFolders();
  }

private:
  std::wstring TargetOf(const std::wstring& aSourceFile) const { return FTarget + aSourceFile.substr(FSource.size()); }

  // aPath, which lies below aRoot, as it reads below the caller's aCallerRoot.
  static std::wstring CallerForm(const std::wstring& aPath, const std::wstring& aRoot, const std::wstring& aCallerRoot) {
    return aCallerRoot + aPath.substr(aRoot.size());
  }

  void Listed(const std::wstring& aFolder) {
    if (FOnListed && *FOnListed) (*FOnListed)(CallerForm(aFolder, FSource, FCallerSource));
  }

  // Copies made into a target inside the source tree are not processed
  // again: the walk never enters the target. However the caller spelt it
  // (another case, a short name, a path through a link or a share), the
  // target is known by its volume and file identity, learnt once it exists:
  // by the listing's id, or, on a volume that lists none, by the full
  // identity of the folder aEntry opened as.
  bool IsTarget(const TListedEntry& aEntry, HANDLE aOpened) {
    if (!FTargetIndex) LearnTarget();
    if (!FTargetIndex) return false;
    if (IsUsableFileId(aEntry.FileId) && FTargetIdUsable)
      return FSourceVolume && ListedIdentity(*FSourceVolume, aEntry.FileId) == *FTargetIndex;
    // Asked for only here: no other volume needs it.
    if (!FTargetIdentityAsked) {
      FTargetIdentity = IdentityOfPath(OpenablePath(FTarget));
      FTargetIdentityAsked = true;
    }
    return FTargetIdentity && IdentityOf(aOpened) == FTargetIdentity;
  }

  void LearnTarget() {
    TOwnedKernelHandle target(CreateFileW(OpenablePath(FTarget).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FTargetIndex = target ? IndexIdentityOf(target.Get()) : std::nullopt;
    // Some file systems list 0 or -1 where they have no 64-bit id to give.
    FTargetIdUsable = FTargetIndex && *FTargetIndex != ListedIdentity(FTargetIndex->Volume, 0) &&
                      *FTargetIndex != ListedIdentity(FTargetIndex->Volume, -1);
  }

  // The first walk: each file, as its folder's listing delivers it. False
  // when there is no source to walk: it is missing, so nothing is to be done.
  bool ProcessFiles(TFolderTreeAction aAction) {
    DWORD error = ERROR_SUCCESS;
    const TOwnedKernelHandle root = OpenStartFolder(FSource, error);
    if (!root) return !IsEntryGone(error);
    const std::optional<TFileIdentity> source = IndexIdentityOf(root.Get());
    FSourceVolume = source ? std::optional<DWORD>(source->Volume) : std::nullopt;
    if (aAction != ftaDelete) LearnTarget();
    FTargetFolders.assign(1, tfUnknown);
    SearchTree(
        root.Get(), FSource, FMask,
        [&](const std::wstring& aPath, HANDLE aFolder, const TListedEntry& aEntry) {
          TOwnedKernelHandle subfolder;
          if (IsFolder(aEntry.Attributes)) {
            if (!FRecursive || !MayEnter(aEntry.Attributes)) return subfolder;
            subfolder = OpenListedFolder(aFolder, aEntry, false, error);
            // A folder gone before the delete reached it is not met again:
            // the second walk lists what is there.
            if (!subfolder && aAction == ftaDelete && IsEntryGone(error)) Record(error, aPath, true);
            if (subfolder && aAction != ftaDelete && IsTarget(aEntry, subfolder.Get())) subfolder.Reset();
            if (subfolder) FTargetFolders.push_back(tfUnknown);
            return subfolder;
          }
          ProcessFile(aAction, aPath, aFolder, aEntry);
          return subfolder;
        },
        [&](const std::wstring&, TOwnedKernelHandle, HANDLE, const TListedEntry&) { FTargetFolders.pop_back(); },
        [this](const std::wstring& aFolder) { Listed(aFolder); });
    return true;
  }

  void ProcessFile(TFolderTreeAction aAction, const std::wstring& aFile, HANDLE aFolder, const TListedEntry& aEntry) {
    if (aAction == ftaDelete) {
      DeleteListedFile(aFile, aFolder, aEntry);
      return;
    }
    std::wstring target = TargetOf(aFile);
    const bool targetMayExist = !MakeTargetFolder(target);
    if (CopyOneFile(aFile, target, aEntry.Attributes, targetMayExist) && aAction == ftaMove)
      DeleteListedFile(aFile, aFolder, aEntry);
  }

  // The second walk: each folder goes once its own listing has ended, so the
  // tree empties from the bottom up and the start folder goes last. A link is
  // not entered and goes when it is met, like an empty folder, where the
  // system opens the link itself. The walk ignores FRecursive on purpose:
  // empty folders anywhere below go even when only the top files were
  // processed.
  //
  // Most folders are empty by now, and removing one is cheaper than listing
  // it: each is tried first and listed only when it still holds something.
  // A failed try is not what stays; the folder is tried again after its listing.
  void RemoveFolders() {
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle itself = OpenStartFolderItself(FSource, error);
    if (itself && DeleteOpenedFolder(itself.Get(), FDeleteForm) == ERROR_SUCCESS) {
      itself.Reset();  // the folder goes as its handle closes
      Record(ERROR_SUCCESS, FSource, true);
      return;
    }
    itself.Reset();
    TOwnedKernelHandle root = OpenStartFolder(FSource, error);
    if (!root) {
      Record(error, FSource, true);
      return;
    }
    SearchTree(
        root.Get(), FSource, FMask,
        [this](const std::wstring& aPath, HANDLE aFolder, const TListedEntry& aEntry) {
          TOwnedKernelHandle subfolder;
          if (!IsFolder(aEntry.Attributes)) return subfolder;
          DWORD error = ERROR_SUCCESS;
          if (!MayEnter(aEntry.Attributes)) {
            RemoveFolder(OpenListedEntry(aFolder, aEntry, kFolderDeleteAccess, error), error, aPath);
            return subfolder;
          }
          subfolder = OpenListedFolder(aFolder, aEntry, true, error);
          if (!subfolder) {
            Record(error, aPath, true);
          } else if (DeleteOpenedFolder(subfolder.Get(), FDeleteForm) == ERROR_SUCCESS) {
            subfolder.Reset();
            Record(ERROR_SUCCESS, aPath, true);
          }
          return subfolder;
        },
        [this](const std::wstring& aFolder, TOwnedKernelHandle aHandle, HANDLE aParent, const TListedEntry& aEntry) {
          // A handle that has listed its folder may take the end of the
          // listing for emptiness (Wine does): the folder is opened afresh.
          aHandle.Reset();
          DWORD error = ERROR_SUCCESS;
          TOwnedKernelHandle folder = OpenListedEntry(aParent, aEntry, kFolderDeleteAccess, error);
          RemoveFolder(std::move(folder), error, aFolder.substr(0, aFolder.size() - 1));
        },
        [this](const std::wstring& aFolder) { Listed(aFolder); });
    root.Reset();
    itself = OpenStartFolderItself(FSource, error);
    RemoveFolder(std::move(itself), error, FSource);
  }

  // Removes the folder held by aFolder as its handle closes; aOpenError says
  // why there is no handle.
  void RemoveFolder(TOwnedKernelHandle aFolder, DWORD aOpenError, const std::wstring& aPath) {
    const DWORD error = aFolder ? DeleteOpenedFolder(aFolder.Get(), FDeleteForm) : aOpenError;
    aFolder.Reset();
    Record(error, aPath, true);
  }

  // Makes the target file's folder with all missing levels. True when this run
  // made it, so that no file can be in it yet but the ones this run copied.
  //
  // Without a callback nothing but this routine writes the target tree while
  // it runs, so each folder is looked at once, for the first of its files,
  // and a target in a folder this run made needs no look before its copy.
  // Looking for a file that is not there is the dearest question to ask: Wine
  // answers it by reading the whole folder. A callback may change the target
  // tree, so with one every file gets both looks.
  bool MakeTargetFolder(const std::wstring& aTargetFile) {
    std::wstring folder = ExtractFilePath(aTargetFile);
    if (FOnBeforeCopy) {
      ForceDirectories(folder);
      return false;
    }
    TTargetFolder& known = FTargetFolders.back();
    if (known == tfUnknown) {
      // A folder that cannot be made is tried again for its next file.
      if (DirectoryExists(folder))
        known = tfExisted;
      else if (ForceDirectories(folder))
        known = tfMade;
    }
    return known == tfMade;
  }

  void ClearReadOnly(const std::wstring& aFileName) {
    DWORD attributes = GetFileAttributesW(aFileName.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesW(aFileName.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }

  // True when the copy was made. The read-only attribute is cleared before the
  // copy so that an earlier read-only copy can be overwritten, and after it
  // because the copy takes over the source's attributes: a copy of a source
  // listed without it needs no look, unless the copy was not made and an
  // earlier one may be left.
  bool CopyOneFile(const std::wstring& aSource, const std::wstring& aTarget, DWORD aSourceAttributes,
                   bool aTargetMayExist) {
    if (FClearReadOnly && aTargetMayExist) ClearReadOnly(aTarget);
    bool proceed = true;
    if (FOnBeforeCopy)
      FOnBeforeCopy(CallerForm(aSource, FSource, FCallerSource), CallerForm(aTarget, FTarget, FCallerTarget), proceed);
    // Where no earlier copy can be, the copy may fail if one exists: the
    // answer is the same, and the system need not look for the target
    // before it makes it (Wine reads the whole folder for each such look).
    const bool copied = proceed && CopyFileW(aSource.c_str(), aTarget.c_str(), !aTargetMayExist);
    if (FClearReadOnly && (copied ? (aSourceAttributes & FILE_ATTRIBUTE_READONLY) : aTargetMayExist))
      ClearReadOnly(aTarget);
    return copied;
  }

  // Whether an open that failed with aError found the entry still there
  // (held, guarded, or another one at its name) rather than gone or out of
  // reach.
  static bool StillThere(DWORD aError) {
    return aError == ERROR_SHARING_VIOLATION || aError == ERROR_LOCK_VIOLATION || aError == ERROR_ACCESS_DENIED ||
           aError == kOplockBreakError || aError == kEntryChangedError;
  }

  // Deletes a file as listed, through a handle opened relative to the folder
  // it was listed in, whatever its read-only attribute. A file that
  // cannot be deleted stays, and so does one that is no longer the one
  // listed; one that others deleted since the listing is gone, as wanted.
  // One that is there but cannot be opened at all means the walk cannot do
  // its work on this tree, and that alone stops the run, naming the file.
  void DeleteListedFile(const std::wstring& aFileName, HANDLE aFolder, const TListedEntry& aEntry) {
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle file = OpenListedEntry(aFolder, aEntry, kFileDeleteAccess, error);
    if (file)
      error = DeleteOpenedFile(file.Get(), aEntry.Attributes, FDeleteForm);
    else if (!StillThere(error) && !IsEntryGone(error))
      throw EOSError(Format(s_err_ListedFileNotOpened.c_str(), {OrdinaryPath(CallerPath(aFileName))}), error);
    file.Reset();  // the file goes as its handle closes
    Record(error, aFileName, false);
  }

  // aPath (the source, or an entry below it) in the form the caller gave the
  // folder, not the long form used inside.
  std::wstring CallerPath(const std::wstring& aPath) const {
    if (aPath == FSource || aPath + L"\\" == FSource) return FCallerSource;
    if (aPath.compare(0, FSource.size(), FSource) == 0) return CallerForm(aPath, FSource, FCallerSource);
    return aPath;
  }

  // Counts a deletion or an entry found gone, or keeps what stayed with the
  // system's reason.
  void Record(DWORD aError, const std::wstring& aPath, bool aFolder) {
    if (!FOutcome) return;
    if (aError == ERROR_SUCCESS)
      ++(aFolder ? FOutcome->FoldersRemoved : FOutcome->FilesDeleted);
    else if (IsEntryGone(aError))
      ++(aFolder ? FOutcome->FoldersGone : FOutcome->FilesGone);
    else
      FOutcome->Left.push_back({CallerPath(aPath), aError});
    if (FOutcome->OnTried) FOutcome->OnTried(*FOutcome);
  }

  // What the first walk knows of the target folder of each source folder on
  // the current branch.
  enum TTargetFolder : uint8_t { tfUnknown, tfExisted, tfMade };

  const std::wstring FSource;  // extended-length, with its trailing "\"
  const std::wstring FTarget;  // extended-length, with its trailing "\"
  const std::wstring FCallerSource;  // as the caller gave them, with their trailing "\"
  const std::wstring FCallerTarget;
  const std::wstring& FMask;
  const bool FRecursive;
  const bool FClearReadOnly;
  const TBeforeFileCopyEvent& FOnBeforeCopy;
  TFolderTreeOutcome* const FOutcome;
  const TFolderListedHook* const FOnListed;
  // One for each folder on the current branch of the first walk, the start folder first.
  std::vector<TTargetFolder> FTargetFolders;
  // The target folder's identity once it exists, as a listing gives it and in
  // full, and the source's volume.
  std::optional<TFileIdentity> FTargetIndex;  // the target by its 64-bit id, as listings give ids
  bool FTargetIdUsable = false;
  std::optional<TFileIdentity> FTargetIdentity;
  bool FTargetIdentityAsked = false;
  std::optional<DWORD> FSourceVolume;
  // Learnt on the first delete of the run: the walk keeps to one volume.
  TDeleteForm FDeleteForm;
};

}  // namespace

void ProcessFolderTree(const std::wstring& ASource, const std::wstring& ATarget, const std::wstring& AMask,
                       TFolderTreeAction AAction, bool ARecursive, bool AClearReadOnly,
                       const TBeforeFileCopyEvent& AOnBeforeCopy, TFolderTreeOutcome* AOutcome,
                       const TFolderListedHook* AOnListed) {
  // An empty source would become "\", the root of the current drive: never
  // what a caller means, and far too much to delete by mistake.
  if (ASource.empty()) return;
  TFolderTreeProcessor processor(IncludeTrailingPathDelimiter(ASource), IncludeTrailingPathDelimiter(ATarget), AMask,
                                 ARecursive, AClearReadOnly, AOnBeforeCopy, AOutcome, AOnListed);
  processor.Run(AAction);
}

void VisitFolderTree(const std::wstring& aFolder,
                     const std::function<void(const std::wstring& aPath, unsigned long aAttributes)>& aVisit) {
  if (aFolder.empty()) return;
  const std::wstring folder = ExtendedLengthPath(IncludeTrailingPathDelimiter(aFolder));
  DWORD error = ERROR_SUCCESS;
  const TOwnedKernelHandle root = OpenStartFolder(folder, error);
  if (!root) return;
  SearchTree(
      root.Get(), folder, L"*",
      [&](const std::wstring& aPath, HANDLE aParent, const TListedEntry& aEntry) {
        aVisit(aPath, aEntry.Attributes);
        TOwnedKernelHandle subfolder;
        if (IsFolder(aEntry.Attributes) && MayEnter(aEntry.Attributes))
          subfolder = OpenListedFolder(aParent, aEntry, false, error);
        return subfolder;
      },
      [](const std::wstring&, TOwnedKernelHandle, HANDLE, const TListedEntry&) {},
      [](const std::wstring&) {});
}

void WalkFolderTree(HANDLE aRoot, const std::wstring& aRootPath, ACCESS_MASK aFolderAccess, const TWalkVisit& aVisit,
                    const TWalkLeave& aLeave) {
  SearchTree(
      aRoot, aRootPath, L"*",
      [&](const std::wstring& aPath, HANDLE aParent, const TListedEntry& aEntry) {
        TOwnedKernelHandle subfolder;
        DWORD error = ERROR_SUCCESS;
        if (IsFolder(aEntry.Attributes) && MayEnter(aEntry.Attributes))
          subfolder = OpenListedEntry(aParent, aEntry, kListAccess | aFolderAccess, error);
        aVisit(aPath, aParent, aEntry, subfolder.Get());
        return subfolder;
      },
      [&](const std::wstring& aPath, TOwnedKernelHandle aHandle, HANDLE aParent, const TListedEntry& aEntry) {
        aHandle.Reset();
        aLeave(aPath.substr(0, aPath.size() - 1), aParent, aEntry);
      },
      [](const std::wstring&) {});
}
