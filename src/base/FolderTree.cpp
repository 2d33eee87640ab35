#include "FolderTree.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "Handles.h"
#include "LongPaths.h"
#include "SysUtils.h"

namespace {

bool IsDotEntry(const wchar_t* aName) {
  return aName[0] == L'.' && (aName[1] == L'\0' || (aName[1] == L'.' && aName[2] == L'\0'));
}

// The basic information level skips the short names nobody here reads, and the
// large fetch brings entries in bigger batches. Systems before Windows 7 refuse
// both, so they get the plain search.
TOwnedFindHandle FindFirst(const std::wstring& aPattern, WIN32_FIND_DATAW& aData) {
  TOwnedFindHandle find(FindFirstFileExW(aPattern.c_str(), FindExInfoBasic, &aData, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH));
  if (!find && GetLastError() == ERROR_INVALID_PARAMETER)
    find.Reset(FindFirstFileExW(aPattern.c_str(), FindExInfoStandard, &aData, FindExSearchNameMatch, nullptr, 0));
  return find;
}

// Searches aFolder (ending in "\") for aMask and, depth first, every subfolder
// that aVisit asks to enter, handing aVisit each entry but "." and ".." with its
// full path and attributes in the order the file system delivers them; a
// folder's own entries come right after it, before its next sibling. Each
// folder aVisit entered is handed to aLeave (with its "\") once its search has
// ended, or at once when it cannot be searched; aFolder itself is not. Open
// searches are kept on a stack of their own rather than the thread's, so a
// tree of any depth cannot overflow it, and what the walk holds is the
// folders of the current branch, however large the tree.
template <typename TVisit, typename TLeave>
void SearchTree(const std::wstring& aFolder, const std::wstring& aMask, TVisit&& aVisit, TLeave&& aLeave) {
  struct TSearch {
    std::wstring Folder;
    TOwnedFindHandle Find;
  };
  std::vector<TSearch> searches;
  WIN32_FIND_DATAW data;
  auto open = [&](std::wstring aSubfolder) {
    TOwnedFindHandle find = FindFirst(aSubfolder + aMask, data);
    if (!find) return false;
    searches.push_back({std::move(aSubfolder), std::move(find)});
    return true;
  };

  bool haveEntry = open(aFolder);
  while (!searches.empty()) {
    if (!haveEntry) {
      TSearch ended = std::move(searches.back());
      searches.pop_back();
      if (searches.empty()) break;
      ended.Find.Reset();  // closed before the folder is handed on, so that it can be removed
      aLeave(ended.Folder);
    } else if (!IsDotEntry(data.cFileName)) {
      std::wstring path = searches.back().Folder + data.cFileName;
      if (aVisit(path, data.dwFileAttributes)) {
        path += L'\\';
        if (open(path)) continue;  // data holds the first entry inside
        aLeave(path);
      }
    }
    haveEntry = FindNextFileW(searches.back().Find.Get(), &data);
  }
}

bool IsFolder(DWORD aAttributes) { return aAttributes & FILE_ATTRIBUTE_DIRECTORY; }

// The removal runs with administrator rights over a tree that others may have
// written into. A junction, mount point or directory link inside it could lead
// anywhere on the machine, so such an entry is never entered: its contents are
// neither listed for copying or deleting nor searched for folders. A move or a
// delete still takes the link itself for a folder, and removing it like an
// empty folder removes the link, never what it points at.
bool MayEnter(DWORD aAttributes) { return !(aAttributes & FILE_ATTRIBUTE_REPARSE_POINT); }

// Every path the processor hands the system is in the extended-length form, so
// that names ending in a dot or a space and paths longer than MAX_PATH are
// reached like any other; the callback sees the paths in the caller's form.
//
// The tree is walked twice, each folder listed once a walk. The first walk
// acts on each file as the listing delivers it, with the attributes the
// listing gave; the second removes each folder once everything inside it has
// been tried. Nothing is collected: the walk holds the folders of the current
// branch only, so a tree of any size costs the same memory.
class TFolderTreeProcessor {
public:
  TFolderTreeProcessor(std::wstring aSource, std::wstring aTarget, const std::wstring& aMask, bool aRecursive,
                       bool aClearReadOnly, const TBeforeFileCopyEvent& aOnBeforeCopy, TFolderTreeOutcome* aOutcome)
      : FSource(ExtendedLengthPath(aSource)),
        FTarget(ExtendedLengthPath(aTarget)),
        FCallerSource(std::move(aSource)),
        FCallerTarget(std::move(aTarget)),
        FMask(aMask),
        FRecursive(aRecursive),
        FClearReadOnly(aClearReadOnly),
        FOnBeforeCopy(aOnBeforeCopy),
        FOutcome(aOutcome) {}

  void Run(TFolderTreeAction aAction) {
    if (aAction != ftaCopy && aAction != ftaMove && aAction != ftaDelete) return;
    ProcessFiles(aAction);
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

  // Copies made into a target inside the source tree are not processed
  // again: the walk never enters the target.
  bool IsTarget(const std::wstring& aFolder) const {
    return aFolder.size() == FTarget.size() &&
           CompareStringOrdinal(aFolder.c_str(), static_cast<int>(aFolder.size()), FTarget.c_str(),
                                static_cast<int>(FTarget.size()), TRUE) == CSTR_EQUAL;
  }

  // The first walk: each file, as its folder's listing delivers it.
  void ProcessFiles(TFolderTreeAction aAction) {
    FTargetFolders.assign(1, tfUnknown);
    SearchTree(
        FSource, FMask,
        [&](const std::wstring& aPath, DWORD aAttributes) {
          if (IsFolder(aAttributes)) {
            if (!FRecursive || !MayEnter(aAttributes) || (aAction != ftaDelete && IsTarget(aPath + L'\\')))
              return false;
            FTargetFolders.push_back(tfUnknown);
            return true;
          }
          ProcessFile(aAction, aPath, aAttributes);
          return false;
        },
        [&](const std::wstring&) { FTargetFolders.pop_back(); });
  }

  void ProcessFile(TFolderTreeAction aAction, const std::wstring& aFile, DWORD aAttributes) {
    if (aAction == ftaDelete) {
      DeleteListedFile(aFile, aAttributes);
      return;
    }
    std::wstring target = TargetOf(aFile);
    const bool targetMayExist = !MakeTargetFolder(target);
    if (CopyOneFile(aFile, target, aAttributes, targetMayExist) && aAction == ftaMove)
      DeleteListedFile(aFile, aAttributes);
  }

  // The second walk: each folder goes once its own search has ended, so the
  // tree empties from the bottom up and the start folder goes last. A link is
  // not entered and goes when it is met, like an empty folder. The walk ignores
  // FRecursive on purpose: empty folders anywhere below go even when only the
  // top files were processed.
  //
  // Most folders are empty by now, and removing one is cheaper than listing
  // it: each is tried first and searched only when it still holds something.
  // A failed try is not what stays; the folder is tried again after its search.
  void RemoveFolders() {
    if (RemoveEmptyFolder(FSource)) return;
    SearchTree(
        FSource, FMask,
        [this](const std::wstring& aPath, DWORD aAttributes) {
          if (!IsFolder(aAttributes)) return false;
          if (!MayEnter(aAttributes)) {
            RemoveFolder(aPath);
            return false;
          }
          return !RemoveEmptyFolder(aPath);
        },
        [this](const std::wstring& aFolder) { RemoveFolder(aFolder.substr(0, aFolder.size() - 1)); });
    RemoveFolder(FSource);
  }

  // True when aFolder was empty and is gone, which counts.
  bool RemoveEmptyFolder(const std::wstring& aFolder) {
    if (!RemoveDirectoryW(aFolder.c_str())) return false;
    Record(TRUE, aFolder, &TFolderTreeOutcome::FoldersRemoved);
    return true;
  }

  void RemoveFolder(const std::wstring& aFolder) {
    Record(RemoveDirectoryW(aFolder.c_str()), aFolder, &TFolderTreeOutcome::FoldersRemoved);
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

  // Deletes a file as listed with aAttributes, clearing its read-only
  // attribute first when the listing showed it. A file that cannot be deleted
  // stays. Only when the delete fails is the file looked at again: one that
  // can no longer be reached means the tree changed under us, and that alone
  // stops the run; one made read-only since the listing is cleared and tried
  // once more.
  void DeleteListedFile(const std::wstring& aFileName, DWORD aAttributes) {
    if (aAttributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesW(aFileName.c_str(), aAttributes & ~FILE_ATTRIBUTE_READONLY);
    BOOL deleted = DeleteFileW(aFileName.c_str());
    DWORD error = deleted ? ERROR_SUCCESS : GetLastError();
    if (!deleted) {
      const DWORD attributes = GetFileAttributesW(aFileName.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD unreachable = GetLastError();
        RaiseLastOSError(unreachable);
      }
      if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(aFileName.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        deleted = DeleteFileW(aFileName.c_str());
        error = deleted ? ERROR_SUCCESS : GetLastError();
      }
    }
    SetLastError(error);
    Record(deleted, aFileName, &TFolderTreeOutcome::FilesDeleted);
  }

  // Counts a deletion, or keeps what stayed with the error code just set.
  void Record(BOOL aDeleted, const std::wstring& aPath, int TFolderTreeOutcome::*aCount) {
    if (!FOutcome) return;
    if (aDeleted) {
      ++(FOutcome->*aCount);
    } else {
      // In the form the caller gave the folder, not the long form used inside.
      const DWORD error = GetLastError();
      std::wstring path = aPath;
      if (aPath + L"\\" == FSource)
        path = FCallerSource;
      else if (aPath.compare(0, FSource.size(), FSource) == 0)
        path = CallerForm(aPath, FSource, FCallerSource);
      FOutcome->Left.push_back({path, error});
    }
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
  // One for each folder on the current branch of the first walk, the start folder first.
  std::vector<TTargetFolder> FTargetFolders;
};

}  // namespace

void ProcessFolderTree(const std::wstring& ASource, const std::wstring& ATarget, const std::wstring& AMask,
                       TFolderTreeAction AAction, bool ARecursive, bool AClearReadOnly,
                       const TBeforeFileCopyEvent& AOnBeforeCopy, TFolderTreeOutcome* AOutcome) {
  // An empty source would become "\", the root of the current drive: never
  // what a caller means, and far too much to delete by mistake.
  if (ASource.empty()) return;
  TFolderTreeProcessor processor(IncludeTrailingPathDelimiter(ASource), IncludeTrailingPathDelimiter(ATarget), AMask,
                                 ARecursive, AClearReadOnly, AOnBeforeCopy, AOutcome);
  processor.Run(AAction);
}

void VisitFolderTree(const std::wstring& aFolder,
                     const std::function<void(const std::wstring& aPath, unsigned long aAttributes)>& aVisit) {
  if (aFolder.empty()) return;
  std::wstring folder = ExtendedLengthPath(IncludeTrailingPathDelimiter(aFolder));
  SearchTree(
      folder, L"*",
      [&](const std::wstring& aPath, DWORD aAttributes) {
        aVisit(aPath, aAttributes);
        return IsFolder(aAttributes) && MayEnter(aAttributes);
      },
      [](const std::wstring&) {});
}
