#include "FolderTree.h"

#include <windows.h>

#include <deque>
#include <unordered_map>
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
// folder's own entries come right after it, before its next sibling. Open
// searches are kept on a stack of their own rather than the thread's, so a
// tree of any depth cannot overflow it.
template <typename TVisit>
void SearchTree(const std::wstring& aFolder, const std::wstring& aMask, TVisit&& aVisit) {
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
      searches.pop_back();
      if (searches.empty()) break;
    } else if (!IsDotEntry(data.cFileName)) {
      std::wstring path = searches.back().Folder + data.cFileName;
      if (aVisit(path, data.dwFileAttributes) && open(path + L'\\')) continue;  // data holds the first entry inside
    }
    haveEntry = FindNextFileW(searches.back().Find.Get(), &data);
  }
}

bool IsFolder(DWORD aAttributes) { return aAttributes & FILE_ATTRIBUTE_DIRECTORY; }

// The removal runs with administrator rights over a tree that others may have
// written into. A junction, mount point or directory link inside it could lead
// anywhere on the machine, so such an entry is never entered: its contents are
// neither listed for copying or deleting nor searched for folders. A move or a
// delete still lists the link itself as a folder, and removing it like an empty
// folder removes the link, never what it points at.
bool MayEnter(DWORD aAttributes) { return !(aAttributes & FILE_ATTRIBUTE_REPARSE_POINT); }

// Every path the processor hands the system is in the extended-length form, so
// that names ending in a dot or a space and paths longer than MAX_PATH are
// reached like any other; the callback sees the paths in the caller's form.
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
    // The whole list is made before the first file is touched, so files that
    // appear meanwhile (copies made inside the source tree) are not processed.
    CollectFiles(FSource);
    for (const std::wstring& file : FWorkList) {
      switch (aAction) {
        case ftaCopy: {
          std::wstring target = TargetOf(file);
          bool targetMayExist = !MakeTargetFolder(target);
          CopyOneFile(file, target, targetMayExist);
          break;
        }
        case ftaMove: {
          std::wstring target = TargetOf(file);
          bool targetMayExist = !MakeTargetFolder(target);
          if (CopyOneFile(file, target, targetMayExist)) DeleteOneFile(file);
          break;
        }
        case ftaDelete:
          DeleteOneFile(file);
          break;
      }
    }
    if (aAction != ftaMove && aAction != ftaDelete) return;

    FWorkList.clear();
    CollectFolders(FSource);
    // Best effort: a folder that still holds something stays.
    for (const std::wstring& folder : FWorkList)
      Record(RemoveDirectoryW(folder.c_str()), folder, &TFolderTreeOutcome::FoldersRemoved);
  }

private:
  std::wstring TargetOf(const std::wstring& aSourceFile) const { return FTarget + aSourceFile.substr(FSource.size()); }

  // aPath, which lies below aRoot, as it reads below the caller's aCallerRoot.
  static std::wstring CallerForm(const std::wstring& aPath, const std::wstring& aRoot, const std::wstring& aCallerRoot) {
    return aCallerRoot + aPath.substr(aRoot.size());
  }

  void CollectFiles(const std::wstring& aFolder) {
    SearchTree(aFolder, FMask, [this](const std::wstring& aPath, DWORD aAttributes) {
      if (!IsFolder(aAttributes)) {
        FWorkList.push_back(aPath);
        return false;
      }
      return FRecursive && MayEnter(aAttributes);
    });
  }

  // Every folder goes to the front of the list as soon as it is found, and the
  // folders inside it are found after it, so each stands ahead of the folder
  // that holds it; the start folder comes last. Removing in list order empties
  // the tree from the bottom up. The descent ignores FRecursive on purpose:
  // empty folders anywhere below go even when only the top files were processed.
  void CollectFolders(const std::wstring& aFolder) {
    SearchTree(aFolder, FMask, [this](const std::wstring& aPath, DWORD aAttributes) {
      if (!IsFolder(aAttributes)) return false;
      FWorkList.push_front(aPath);
      return MayEnter(aAttributes);
    });
    FWorkList.push_back(aFolder);
  }

  // Makes the target file's folder with all missing levels. True when this run
  // made it, so that no file can be in it yet but the ones this run copied.
  //
  // Without a callback nothing but this routine writes the target tree while
  // it runs, so each folder is looked at once, and a target in a folder this
  // run made needs no look before its copy. Looking for a file that is not
  // there is the dearest question to ask: Wine answers it by reading the
  // whole folder. A callback may change the target tree, so with one every
  // file gets both looks.
  bool MakeTargetFolder(const std::wstring& aTargetFile) {
    std::wstring folder = ExtractFilePath(aTargetFile);
    if (FOnBeforeCopy) {
      ForceDirectories(folder);
      return false;
    }
    auto known = FTargetFolders.find(folder);
    if (known != FTargetFolders.end()) return known->second;
    bool existed = DirectoryExists(folder);
    bool made = !existed && ForceDirectories(folder);
    // A folder that cannot be made is tried again for its next file.
    if (existed || made) FTargetFolders.emplace(std::move(folder), made);
    return made;
  }

  void ClearReadOnly(const std::wstring& aFileName) {
    DWORD attributes = GetFileAttributesW(aFileName.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesW(aFileName.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }

  // True when the copy was made. The read-only attribute is cleared before the
  // copy so that an earlier read-only copy can be overwritten, and after it
  // because the copy takes over the source's attributes.
  bool CopyOneFile(const std::wstring& aSource, const std::wstring& aTarget, bool aTargetMayExist) {
    if (FClearReadOnly && aTargetMayExist) ClearReadOnly(aTarget);
    bool proceed = true;
    if (FOnBeforeCopy)
      FOnBeforeCopy(CallerForm(aSource, FSource, FCallerSource), CallerForm(aTarget, FTarget, FCallerTarget), proceed);
    bool copied = proceed && CopyFileW(aSource.c_str(), aTarget.c_str(), FALSE);
    if (FClearReadOnly) ClearReadOnly(aTarget);
    return copied;
  }

  // A listed file that can no longer be reached means the tree changed under
  // us; that alone stops the run. A file that cannot be deleted stays.
  void DeleteOneFile(const std::wstring& aFileName) {
    DWORD attributes = GetFileAttributesW(aFileName.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      DWORD error = GetLastError();
      RaiseLastOSError(error);
    }
    if (attributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesW(aFileName.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    Record(DeleteFileW(aFileName.c_str()), aFileName, &TFolderTreeOutcome::FilesDeleted);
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

  const std::wstring FSource;  // extended-length, with its trailing "\"
  const std::wstring FTarget;  // extended-length, with its trailing "\"
  const std::wstring FCallerSource;  // as the caller gave them, with their trailing "\"
  const std::wstring FCallerTarget;
  const std::wstring& FMask;
  const bool FRecursive;
  const bool FClearReadOnly;
  const TBeforeFileCopyEvent& FOnBeforeCopy;
  TFolderTreeOutcome* const FOutcome;
  // Full extended-length paths, first of the files, later of the folders, in the order found.
  std::deque<std::wstring> FWorkList;
  // Target folders by path (with their "\"): true for those this run made.
  std::unordered_map<std::wstring, bool> FTargetFolders;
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
  SearchTree(folder, L"*", [&](const std::wstring& aPath, DWORD aAttributes) {
    aVisit(aPath, aAttributes);
    return IsFolder(aAttributes) && MayEnter(aAttributes);
  });
}
