#include "FolderTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Handles.h"
#include "LongPaths.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

using TTree = std::set<std::wstring>;

// A file of a fixture tree: its path below the root ("\" at the end makes it an
// empty folder) and the attributes it gets. A file's content is its own path,
// so a copy shows where it came from.
struct TPlanted {
  std::wstring Path;
  DWORD Attributes = 0;
};

// Names ending in a dot or a space and deep paths are reached through the long form.
void Plant(const std::wstring& aRoot, const std::vector<TPlanted>& aEntries) {
  const std::wstring root = ExtendedLengthPath(aRoot);
  for (const TPlanted& entry : aEntries) {
    std::wstring path = root + entry.Path;
    if (path.back() == L'\\')
      ForceDirectories(path);
    else
      WriteTextFile(path, ToNarrow(entry.Path));
  }
  // Attributes last: a read-only or hidden folder would get in the way of writing.
  for (const TPlanted& entry : aEntries)
    if (entry.Attributes) SetFileAttributesW((root + entry.Path).c_str(), entry.Attributes);
}

// Everything below aRoot by relative path, folders with a trailing "\". Links
// are listed but not entered.
TTree Tree(const std::wstring& aRoot) {
  const std::vector<std::wstring> listed = ListTree(aRoot);
  return TTree(listed.begin(), listed.end());
}

std::string Describe(const TTree& aTree) {
  std::string text;
  for (const std::wstring& entry : aTree) {
    text += ' ';
    text += ToNarrow(entry);
  }
  return text.empty() ? " (nothing)" : text;
}

#define EXPECT_TREE(root, ...) EXPECT_EQ(Describe(Tree(root)), Describe(TTree(__VA_ARGS__)))

DWORD Attributes(const std::wstring& aPath) { return GetFileAttributesW(aPath.c_str()); }

const TBeforeFileCopyEvent NoCallback;

// A hook that hands each listing of a folder to aAct with the folder's path
// and how many times that folder has been listed so far (1 in the first
// walk, 2 in the second that removes the folders).
TFolderListedHook EachListing(std::function<void(const std::wstring& aFolder, int aTime)> aAct) {
  return [act = std::move(aAct), times = std::make_shared<std::map<std::wstring, int>>()](const std::wstring& aFolder) {
    act(aFolder, ++(*times)[aFolder]);
  };
}

// What an outcome names as left, each entry with the system's reason.
using TLeftList = std::vector<std::pair<std::wstring, uint32_t>>;
TLeftList LeftOf(const TFolderTreeOutcome& aOutcome) {
  TLeftList left;
  for (const TFolderTreeOutcome::TLeft& entry : aOutcome.Left) left.emplace_back(entry.Path, entry.Error);
  return left;
}

std::string Describe(const TLeftList& aLeft) {
  std::string text;
  for (const auto& [path, error] : aLeft) text += " " + ToNarrow(path) + " (" + std::to_string(error) + ")";
  return text.empty() ? " (nothing)" : text;
}

}  // namespace

TEST(FolderTree, DeleteRemovesEveryFileAndFolderWhateverTheirAttributes) {
  const DWORD RO = FILE_ATTRIBUTE_READONLY, HIDDEN = FILE_ATTRIBUTE_HIDDEN, SYSTEM = FILE_ATTRIBUTE_SYSTEM;
  const std::vector<TPlanted> fixture = {
      {L"plain.txt"},
      {L"ro.txt", RO},
      {L"noext", RO | HIDDEN},
      {L"a\\hidden.dat", HIDDEN},
      {L"a\\b\\system.sys", SYSTEM},
      {L"a\\b\\c\\all.bin", RO | HIDDEN | SYSTEM},
      {L"hidden dir\\x.txt", RO},
      {L"hidden dir\\", HIDDEN | SYSTEM},
      {L"empty\\deeper\\"},
  };
  for (bool withDelimiter : {true, false}) {
    SCOPED_TRACE(withDelimiter ? "source ends in a delimiter" : "source without a delimiter");
    TTempFolder temp;
    Plant(temp / L"tree\\", fixture);
    ASSERT_EQ(Tree(temp / L"tree").size(), 13u);

    ProcessFolderTree(withDelimiter ? temp / L"tree\\" : temp / L"tree", L"", L"*.*", ftaDelete, true, true,
                      NoCallback);

    EXPECT_TREE(temp.Path(), {});
  }
}

TEST(FolderTree, AFileInUseKeepsItselfAndTheFoldersAboveIt) {
  TTempFolder temp;
  std::wstring root = temp / L"tree\\";
  Plant(root, {{L"top.txt"}, {L"a\\x.txt"}, {L"a\\b\\held.txt"}, {L"a\\b\\z.txt", FILE_ATTRIBUTE_READONLY},
               {L"c\\y.txt"}, {L"d\\e\\"}});
  THeldFile held(root + L"a\\b\\held.txt");

  TFolderTreeOutcome outcome;
  EXPECT_NO_THROW(ProcessFolderTree(root, root, L"*.*", ftaDelete, true, true, NoCallback, &outcome));

  EXPECT_TREE(temp.Path(), {L"tree\\", L"tree\\a\\", L"tree\\a\\b\\", L"tree\\a\\b\\held.txt"});
  // What stays is told with the system's reason, the innermost folder first.
  EXPECT_EQ(outcome.FilesDeleted, 4);
  EXPECT_EQ(outcome.FoldersRemoved, 3);  // c, d\e and d
  std::vector<std::pair<std::wstring, uint32_t>> left;
  for (const TFolderTreeOutcome::TLeft& entry : outcome.Left) left.emplace_back(entry.Path, entry.Error);
  EXPECT_EQ(left, (std::vector<std::pair<std::wstring, uint32_t>>{{root + L"a\\b\\held.txt", ERROR_SHARING_VIOLATION},
                                                                  {root + L"a\\b", ERROR_DIR_NOT_EMPTY},
                                                                  {root + L"a", ERROR_DIR_NOT_EMPTY},
                                                                  {root, ERROR_DIR_NOT_EMPTY}}));
}

TEST(FolderTree, NotRecursiveDeletesTopFilesButEveryEmptyFolder) {
  TTempFolder temp;
  Plant(temp.Path(), {{L"top.txt"}, {L"top2.txt", FILE_ATTRIBUTE_READONLY}, {L"full\\inner.txt"},
                      {L"full\\emptied\\"}, {L"empty\\deeper\\"}});

  ProcessFolderTree(temp.Path(), L"", L"*.*", ftaDelete, false, true, NoCallback);

  EXPECT_TREE(temp.Path(), {L"full\\", L"full\\inner.txt"});
}

TEST(FolderTree, TheMaskPicksFilesAndTheSubfoldersSearched) {
  TTempFolder temp;
  Plant(temp.Path(), {{L"a.txt"}, {L"b.dat"}, {L"notes.txt\\c.txt"}, {L"notes.txt\\e.dat"}, {L"done.txt\\f.txt"},
                      {L"plain\\g.txt"}, {L"plain\\empty.txt\\"}});

  ProcessFolderTree(temp.Path(), L"", L"*.txt", ftaDelete, true, true, NoCallback);

  // "plain" does not match, so neither its file nor its empty folder is seen.
  EXPECT_TREE(temp.Path(), {L"b.dat", L"notes.txt\\", L"notes.txt\\e.dat", L"plain\\", L"plain\\g.txt",
                            L"plain\\empty.txt\\"});
}

TEST(FolderTree, CopyOverwritesReadOnlyCopiesAndClearsTheirReadOnly) {
  struct TCase {
    bool ClearReadOnly;
    const char* ExpectedContent;  // null where the platforms differ
    bool ExpectReadOnly;
  };
  // Without clearing, Windows refuses to overwrite the read-only copy and Wine
  // overwrites it; either way the target ends read-only.
  for (const TCase& c : {TCase{true, "new", false}, TCase{false, nullptr, true}}) {
    SCOPED_TRACE(c.ClearReadOnly ? "clearing read-only" : "keeping read-only");
    TTempFolder source, target;
    for (const wchar_t* file : {L"a.txt", L"d\\e\\b.txt"}) {
      WriteTextFile(source / file, "new");
      SetFileAttributesW((source / file).c_str(), FILE_ATTRIBUTE_READONLY);
      WriteTextFile(target / file, "old");
      SetFileAttributesW((target / file).c_str(), FILE_ATTRIBUTE_READONLY);
    }

    ProcessFolderTree(source.Path(), ExcludeTrailingPathDelimiter(target.Path()), L"*.*", ftaCopy, true,
                      c.ClearReadOnly, NoCallback);

    for (const wchar_t* file : {L"a.txt", L"d\\e\\b.txt"}) {
      if (c.ExpectedContent) {
        EXPECT_EQ(ReadTextFile(target / file), c.ExpectedContent) << ToNarrow(file);
      }
      EXPECT_EQ((Attributes(target / file) & FILE_ATTRIBUTE_READONLY) != 0, c.ExpectReadOnly) << ToNarrow(file);
      EXPECT_EQ(ReadTextFile(source / file), "new") << ToNarrow(file);
      EXPECT_TRUE(Attributes(source / file) & FILE_ATTRIBUTE_READONLY) << ToNarrow(file);
    }
  }
}

TEST(FolderTree, CopyMakesMissingFoldersAndLeavesTheSourceAlone) {
  TTempFolder source, temp;
  Plant(source.Path(), {{L"a.txt"}, {L"x\\y\\z\\deep.txt"}, {L"x\\empty\\"}});
  std::wstring target = temp / L"not\\yet\\there";

  ProcessFolderTree(source.Path(), target, L"*.*", ftaCopy, true, false, NoCallback);

  // Only files are copied; a folder with none is not made.
  EXPECT_TREE(target, {L"a.txt", L"x\\", L"x\\y\\", L"x\\y\\z\\", L"x\\y\\z\\deep.txt"});
  EXPECT_EQ(ReadTextFile(target + L"\\x\\y\\z\\deep.txt"), "x\\y\\z\\deep.txt");
  EXPECT_TREE(source.Path(), {L"a.txt", L"x\\", L"x\\y\\", L"x\\y\\z\\", L"x\\y\\z\\deep.txt", L"x\\empty\\"});
}

TEST(FolderTree, CopiesMadeInsideTheSourceTreeAreNotCopiedAgain) {
  TTempFolder source;
  Plant(source.Path(), {{L"a.txt"}, {L"d\\b.txt"}});

  ProcessFolderTree(source.Path(), source / L"copy", L"*.*", ftaCopy, true, true, NoCallback);

  EXPECT_TREE(source.Path(), {L"a.txt", L"d\\", L"d\\b.txt", L"copy\\", L"copy\\a.txt", L"copy\\d\\", L"copy\\d\\b.txt"});
}

TEST(FolderTree, MoveSkipsTheFilesTheCallbackDeclines) {
  TTempFolder source, target;
  Plant(source.Path(), {{L"a.txt", FILE_ATTRIBUTE_READONLY}, {L"sub\\b.txt"}, {L"keep\\skip.txt"}, {L"keep\\c.txt"}});
  std::vector<std::pair<std::wstring, std::wstring>> calls;
  bool allCameInTrue = true;
  struct TListener {  // an object whose method is the callback, as a form would bind one
    std::vector<std::pair<std::wstring, std::wstring>>& Calls;
    bool& AllCameInTrue;
    void BeforeCopy(const std::wstring& ASource, const std::wstring& ATarget, bool& AContinue) {
      Calls.emplace_back(ASource, ATarget);
      AllCameInTrue = AllCameInTrue && AContinue;
      AContinue = ExtractFileName(ASource) != L"skip.txt";
    }
  } listener{calls, allCameInTrue};

  ProcessFolderTree(source.Path(), target.Path(), L"*.*", ftaMove, true, true,
                    [&listener](const std::wstring& s, const std::wstring& t, bool& c) { listener.BeforeCopy(s, t, c); });

  std::set<std::pair<std::wstring, std::wstring>> expectedCalls;
  for (const wchar_t* file : {L"a.txt", L"sub\\b.txt", L"keep\\skip.txt", L"keep\\c.txt"})
    expectedCalls.emplace(source / file, target / file);
  EXPECT_EQ(std::set(calls.begin(), calls.end()), expectedCalls);
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_TRUE(allCameInTrue);
  EXPECT_TREE(source.Path(), {L"keep\\", L"keep\\skip.txt"});
  // The skipped file's folder is made before the callback is asked.
  EXPECT_TREE(target.Path(), {L"a.txt", L"sub\\", L"sub\\b.txt", L"keep\\", L"keep\\c.txt"});
  EXPECT_EQ(Attributes(target / L"a.txt") & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(FolderTree, MoveKeepsTheSourceOfACopyThatFailed) {
  TTempFolder source, target;
  Plant(source.Path(), {{L"a.txt"}, {L"b.txt"}});
  WriteTextFile(target / L"b.txt", "in use");
  THeldFile held(target / L"b.txt");

  EXPECT_NO_THROW(ProcessFolderTree(source.Path(), target.Path(), L"*.*", ftaMove, true, true, NoCallback));

  EXPECT_TREE(source.Path(), {L"b.txt"});
  EXPECT_EQ(ReadTextFile(target / L"b.txt"), "in use");
  EXPECT_EQ(ReadTextFile(target / L"a.txt"), "a.txt");
}

// A folder that tells letter case apart (a Linux one here, a case-sensitive
// one on Windows) can hold two names that differ in case alone. Neither
// file's copy may land on the other's: the second copy fails, and a move
// keeps that source where it was.
TEST(FolderTree, AMoveNeverWritesOneFileOverAnotherThatDiffersInLetterCaseAlone) {
  TTempFolder source, target;
  Plant(source.Path(), {{L"d\\a.txt"}});
  TLinuxFile upper(source / L"d", "A.TXT");

  EXPECT_NO_THROW(ProcessFolderTree(source.Path(), target.Path(), L"*.*", ftaMove, true, true, NoCallback));

  EXPECT_EQ(ListTree(target / L"d").size(), 1u);
  EXPECT_EQ(ListTree(source / L"d").size(), 1u);
}

// An empty mask finds nothing, as the system's file search found nothing
// for it (a file system given an empty name to match lists every entry).
TEST(FolderTree, AMissingStartFolderAnEmptyMaskOrAnUnknownActionChangesNothing) {
  struct TCase {
    bool SourceExists;
    TFolderTreeAction Action;
    const wchar_t* Mask = L"*.*";
  };
  const TCase cases[] = {{false, ftaCopy}, {false, ftaMove}, {false, ftaDelete},
                         {true, static_cast<TFolderTreeAction>(3)}, {true, static_cast<TFolderTreeAction>(255)},
                         {true, ftaDelete, L""}, {true, ftaMove, L""}, {true, ftaCopy, L""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << int(c.Action) << (c.SourceExists ? "" : ", no source")
                                    << ", mask \"" << ToNarrow(c.Mask) << "\"");
    TTempFolder temp;
    if (c.SourceExists) Plant(temp / L"source\\", {{L"a.txt"}, {L"d\\b.txt"}, {L"empty\\"}});
    TTree before = Tree(temp.Path());

    EXPECT_NO_THROW(ProcessFolderTree(temp / L"source", temp / L"target", c.Mask, c.Action, true, true, NoCallback));

    EXPECT_EQ(Describe(Tree(temp.Path())), Describe(before));
  }
}

TEST(FolderTree, AnEmptySourceDoesNothing) {
  // An empty source, taken as a path, is the root of the current drive. The
  // current drive here is a scratch drive whose root is a temporary folder,
  // so that a fault could reach nothing but what the test planted.
  TTempFolder temp;
  Plant(temp / L"root\\", {{L"a.txt"}, {L"work\\b.txt"}, {L"work\\d\\c.txt"}, {L"empty\\"}});
  TScratchDrive drive(temp / L"root");
  if (!drive.Letter()) GTEST_SKIP() << "a scratch drive needs Wine";
  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW((std::wstring(1, drive.Letter()) + L":\\work").c_str()));
  const TTree before = Tree(temp.Path());
  for (TFolderTreeAction action : {ftaDelete, ftaMove, ftaCopy}) {
    SCOPED_TRACE(testing::Message() << "action " << int(action));
    EXPECT_NO_THROW(ProcessFolderTree(L"", temp / L"target", L"*.*", action, true, true, NoCallback));
    EXPECT_EQ(Describe(Tree(temp.Path())), Describe(before));
  }
  SetCurrentDirectoryW(previous);
}

// Under Wine a folder search lists a Linux file named "bad*name" as it stands,
// but no Windows path can reach it (the name is not a valid one): it stands for
// a file that is there and that the system cannot reach. The message names it
// below the folder as the caller spelt it, as a person writes a path (a caller
// that gives the "\\?\" form sees it without), and gives the system's reason.
TEST(FolderTree, AListedFileThatCannotBeReachedStopsADeleteNamingItWithTheOSError) {
  for (bool longForm : {false, true}) {
    SCOPED_TRACE(longForm ? "the folder given in the long form" : "the folder given as a person writes it");
    TTempFolder temp;
    std::wstring root = temp / L"tree\\";
    Plant(root, {{L"1.txt"}, {L"2.txt"}, {L"3.txt"}, {L"4.txt"}, {L"sub\\"}});
    TLinuxFile unreachable(root, "bad*name");
    ASSERT_EQ(Attributes(L"\\\\?\\" + root + L"bad*name"), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    // The order the routine will meet the files in.
    std::vector<std::wstring> listed;
    WIN32_FIND_DATAW data;
    {
      TOwnedFindHandle find(FindFirstFileW((root + L"*").c_str(), &data));
      do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) listed.push_back(data.cFileName);
      while (FindNextFileW(find.Get(), &data));
    }
    ASSERT_EQ(listed.size(), 5u);

    try {
      ProcessFolderTree(longForm ? ExtendedLengthPath(root) : root, L"", L"*.*", ftaDelete, true, true, NoCallback);
      ADD_FAILURE() << "no error";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_INVALID_NAME));
      EXPECT_EQ(e.Message(), L"Файл " + root + L"bad*name есть в списке своей папки, но открыть его для удаления не "
                             L"удалось.\r\nSystem Error.  Code: 123.\r\n" + SysErrorMessage(ERROR_INVALID_NAME));
      EXPECT_FALSE(SysErrorMessage(ERROR_INVALID_NAME).empty());
    }

    // Files before it are gone, the ones after it were not reached, and no
    // folder was removed: the empty one is still there.
    TTree expected = {L"sub\\", L"bad*name"};
    bool reached = false;
    for (const std::wstring& file : listed) {
      if (file == L"bad*name") reached = true;
      else if (reached) expected.insert(file);
    }
    EXPECT_TREE(root, expected);
  }
}

TEST(FolderTree, AMoveOfAFileThatCannotBeReachedRaisesNothing) {
  TTempFolder source, target;
  Plant(source.Path(), {{L"a.txt"}, {L"b.txt"}});
  TLinuxFile unreachable(source.Path(), "bad*name");

  // Its copy fails first, and a failed copy deletes nothing.
  EXPECT_NO_THROW(ProcessFolderTree(source.Path(), target.Path(), L"*.*", ftaMove, true, true, NoCallback));

  EXPECT_TREE(source.Path(), {L"bad*name"});
  EXPECT_TREE(target.Path(), {L"a.txt", L"b.txt"});
}

// Users of a folder open to them delete their own files and folders while the
// delete runs. What they take away after the walk listed it is gone when the
// walk opens it: nothing is raised, nothing is left, the rest goes, and the
// gone entries are counted apart from what the run deleted. Each row takes
// something away at one listing of one folder (the hook runs after the
// folder's entries are listed and before any is acted on).
TEST(FolderTree, WhatOthersDeleteAfterTheListingIsGoneAndTheDeleteGoesOn) {
  // Something another program does at one listing of one folder.
  struct TAct {
    const wchar_t* Folder;  // below the root, "" for the root itself
    int Time;               // its first listing (the file walk) or its second (the folder walk)
    std::function<void(const std::wstring& aRoot)> Do;
  };
  struct TCase {
    const char* Name;
    std::vector<TAct> Acts;
    int FilesDeleted, FilesGone, FoldersRemoved, FoldersGone;
  };
  const auto deleteFiles = [](std::vector<const wchar_t*> aFiles) {
    return [aFiles](const std::wstring& aRoot) {
      for (const wchar_t* file : aFiles) ASSERT_TRUE(DeleteFileW((aRoot + file).c_str())) << GetLastError();
    };
  };
  const auto removeFolder = [](const wchar_t* aFolder) {
    return [aFolder](const std::wstring& aRoot) {
      RemoveTree(aRoot + aFolder);
      ASSERT_FALSE(DirectoryExists(aRoot + aFolder));
    };
  };
  // An emptied folder that the walk holds while it lists it. Its name stays
  // until the walk lets go where the system deletes the classic way (Wine
  // does), and the walk finds it gone when it opens it again to remove it.
  const auto removeListedFolder = [](const wchar_t* aFolder) {
    return [aFolder](const std::wstring& aRoot) {
      ASSERT_TRUE(RemoveDirectoryW((aRoot + aFolder).c_str())) << GetLastError();
    };
  };
  // The tree: a.txt b.txt c.txt sub\d.txt sub\e.txt sub\deeper\f.txt.
  const TCase cases[] = {
      {"a file deleted after its folder was listed", {{L"", 1, deleteFiles({L"b.txt"})}}, 5, 1, 3, 0},
      {"a file deleted after its folder was listed, deep down",
       {{L"sub\\deeper\\", 1, deleteFiles({L"sub\\deeper\\f.txt"})}}, 5, 1, 3, 0},
      {"a folder removed with everything in it after its parent was listed", {{L"", 1, removeFolder(L"sub")}}, 3, 0,
       1, 1},
      {"a folder emptied and removed while the file walk lists it",
       {{L"sub\\", 1,
         [&](const std::wstring& aRoot) {
           deleteFiles({L"sub\\d.txt", L"sub\\e.txt"})(aRoot);
           removeFolder(L"sub\\deeper")(aRoot);
           removeListedFolder(L"sub")(aRoot);
         }}},
       3, 2, 1, 1},
      {"an emptied folder removed between the file walk and the folder walk", {{L"", 2, removeFolder(L"sub")}}, 6, 0,
       1, 1},
      {"a folder that gained a file, emptied and removed while the folder walk lists it",
       {{L"", 2, [](const std::wstring& aRoot) { WriteTextFile(aRoot + L"sub\\late.txt", "late"); }},
        {L"sub\\", 2,
         [&](const std::wstring& aRoot) {
           deleteFiles({L"sub\\late.txt"})(aRoot);
           removeFolder(L"sub\\deeper")(aRoot);
           removeListedFolder(L"sub")(aRoot);
         }}},
       6, 0, 1, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder temp;
    const std::wstring root = temp / L"tree\\";
    Plant(root, {{L"a.txt"}, {L"b.txt"}, {L"c.txt"}, {L"sub\\d.txt"}, {L"sub\\e.txt"}, {L"sub\\deeper\\f.txt"}});
    size_t done = 0;
    const TFolderListedHook act = EachListing([&](const std::wstring& aFolder, int aTime) {
      for (const TAct& step : c.Acts) {
        if (aFolder != root + step.Folder || aTime != step.Time) continue;
        step.Do(root);
        ++done;
      }
    });
    TFolderTreeOutcome outcome;

    EXPECT_NO_THROW(ProcessFolderTree(root, L"", L"*.*", ftaDelete, true, true, NoCallback, &outcome, &act));

    EXPECT_EQ(done, c.Acts.size());
    EXPECT_TREE(temp.Path(), {});
    EXPECT_EQ(Describe(LeftOf(outcome)), Describe(TLeftList{}));
    EXPECT_EQ(outcome.FilesDeleted, c.FilesDeleted);
    EXPECT_EQ(outcome.FilesGone, c.FilesGone);
    EXPECT_EQ(outcome.FoldersRemoved, c.FoldersRemoved);
    EXPECT_EQ(outcome.FoldersGone, c.FoldersGone);
  }
}

// The installer copies with the same routine and relies on what a copy does
// with a source entry that vanished after the listing: the file is not
// copied (its copy fails as any failed copy does, and a move then deletes
// nothing), the folder is not entered, nothing is raised, and the rest is
// copied.
TEST(FolderTree, ACopyOrAMovePassesOverASourceEntryThatVanishedAfterTheListing) {
  for (TFolderTreeAction action : {ftaCopy, ftaMove}) {
    SCOPED_TRACE(testing::Message() << "action " << int(action));
    TTempFolder source, target;
    Plant(source.Path(), {{L"a.txt"}, {L"b.txt"}, {L"gone\\c.txt"}, {L"kept\\d.txt"}});
    const TFolderListedHook takeAway = EachListing([&](const std::wstring& aFolder, int aTime) {
      if (aFolder != source.Path() || aTime != 1) return;
      ASSERT_TRUE(DeleteFileW((source / L"b.txt").c_str()));
      RemoveTree(source / L"gone");
    });

    EXPECT_NO_THROW(ProcessFolderTree(source.Path(), target.Path(), L"*.*", action, true, true, NoCallback, nullptr,
                                      &takeAway));

    EXPECT_TREE(target.Path(), {L"a.txt", L"kept\\", L"kept\\d.txt"});
    EXPECT_TREE(source.Path(), action == ftaCopy ? TTree{L"a.txt", L"kept\\", L"kept\\d.txt"} : TTree{});
  }
}

// An entry that someone swapped for another one of its kind (a file renamed
// over a listed file, a folder renamed into a listed folder's place) after
// the listing differs from the listed one in nothing but its file id: no
// link shows, and the name is the same. The walk compares the id of what it
// opened with the listing's, and refuses it wherever it acts on an entry: a
// file is not deleted, a folder neither entered nor removed. The other
// entry stays whole, and it is named among what was left.
TEST(FolderTree, AnEntrySwappedForAnotherOfItsKindAfterTheListingIsRefused) {
  struct TCase {
    const char* Name;
    std::vector<TPlanted> Tree;
    const wchar_t* Swapped;  // the entry below the root that another takes the place of
    const wchar_t* Folder;   // the folder below the root whose listing it follows ("" the root)
    int Time;                // that folder's first or second listing
    bool HoldFirst;          // a file in the swapped folder stays through the first walk
    DWORD LeftWith;          // why the entry in its place is named among what was left
  };
  // A folder refused before it is entered is listed again by the folder walk,
  // as the other one it now is, and stays for what it holds.
  const TCase cases[] = {
      {"a file, before its delete", {{L"a.txt"}, {L"b.txt"}}, L"a.txt", L"", 1, false, kEntryChangedError},
      {"a folder, before it is entered", {{L"a.txt"}, {L"sub\\b.txt"}}, L"sub", L"", 1, false, ERROR_DIR_NOT_EMPTY},
      {"an emptied folder, before the folder walk removes it", {{L"a.txt"}, {L"sub\\b.txt"}}, L"sub", L"", 2, false,
       kEntryChangedError},
      {"a folder that still held something, before it is removed after its listing",
       {{L"a.txt"}, {L"sub\\held.txt"}}, L"sub", L"sub\\", 2, true, kEntryChangedError},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder temp, outside, aside;
    const std::wstring root = temp / L"tree\\";
    Plant(root, c.Tree);
    const bool folder = DirectoryExists(root + c.Swapped);
    // The other entry: a file with its own content, or a folder holding one
    // (a folder swapped in only for its removal is empty, as an emptied
    // folder would be).
    const std::wstring other = outside / L"other";
    if (!folder)
      WriteTextFile(other, "other");
    else if (c.Time == 1)
      WriteTextFile(other + L"\\inside.txt", "other");
    else
      ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    std::optional<THeldFile> held;
    if (c.HoldFirst) held.emplace(root + c.Swapped + L"\\held.txt");
    bool swapped = false;
    const TFolderListedHook swap = EachListing([&](const std::wstring& aFolder, int aTime) {
      if (aFolder != root + c.Folder || aTime != c.Time) return;
      ASSERT_TRUE(MoveFileW((root + c.Swapped).c_str(), (aside / L"listed").c_str())) << GetLastError();
      ASSERT_TRUE(MoveFileW(other.c_str(), (root + c.Swapped).c_str())) << GetLastError();
      swapped = true;
    });
    TFolderTreeOutcome outcome;

    EXPECT_NO_THROW(ProcessFolderTree(root, L"", L"*.*", ftaDelete, true, true, NoCallback, &outcome, &swap));

    ASSERT_TRUE(swapped);
    const std::wstring inPlace = root + c.Swapped;
    if (!folder) {
      EXPECT_EQ(ReadTextFile(inPlace), "other");
    } else if (c.Time == 1) {
      EXPECT_EQ(ReadTextFile(inPlace + L"\\inside.txt"), "other");
    } else {
      EXPECT_TRUE(DirectoryExists(inPlace));
    }
    const TLeftList left = LeftOf(outcome);
    EXPECT_NE(std::find(left.begin(), left.end(), std::pair(inPlace, uint32_t{c.LeftWith})), left.end())
        << "what was left:" << Describe(left);
    held.reset();
  }
}

// Names that end in a dot or a space are listed, but an ordinary path drops
// the ending and misses them; a tree deeper than MAX_PATH needs the long form
// on Windows (Wine lets ordinary paths run past it). Each action reaches them.
TEST(FolderTree, NamesOnlyTheLongPathFormReachesAreProcessedLikeAnyOther) {
  std::wstring deep;
  for (int level = 0; level < 12; ++level) deep += L"level-" + std::to_wstring(level) + L"-of-a-deep-tree\\";
  const std::vector<TPlanted> fixture = {
      {L"trailing."}, {L"space "}, {L"dots...\\inner. "}, {L"ro.", FILE_ATTRIBUTE_READONLY}, {deep + L"deep.txt"}};
  // Every folder holds a file, so a copy makes them all.
  TTree planted;
  for (const TPlanted& entry : fixture)
    for (size_t end = 0; end != std::wstring::npos; end = entry.Path.find(L'\\', end + 1))
      planted.insert(end == 0 ? entry.Path : entry.Path.substr(0, end + 1));

  for (TFolderTreeAction action : {ftaDelete, ftaMove, ftaCopy}) {
    SCOPED_TRACE(testing::Message() << "action " << int(action));
    TTempFolder source, target;
    Plant(source.Path(), fixture);
    ASSERT_GT((source.Path() + deep + L"deep.txt").size(), 300u);
    ASSERT_EQ(Describe(Tree(source.Path())), Describe(planted));

    EXPECT_NO_THROW(ProcessFolderTree(source.Path(), target.Path(), L"*.*", action, true, true, NoCallback));

    EXPECT_TREE(source.Path(), action == ftaCopy ? planted : TTree{});
    EXPECT_TREE(target.Path(), action == ftaDelete ? TTree{} : planted);
    if (action != ftaDelete) {
      EXPECT_EQ(ReadTextFile(ExtendedLengthPath(target.Path()) + L"dots...\\inner. "), "dots...\\inner. ");
      EXPECT_EQ(Attributes(ExtendedLengthPath(target.Path()) + L"ro.") & FILE_ATTRIBUTE_READONLY, 0u);
    }
  }
}

// Directory links inside the tree lead out of it. Under Wine the link itself
// cannot be removed without acting on its target, so the checks are on the
// target: everything outside is still there, and nothing of it was copied.
TEST(FolderTree, LinkedFoldersAreNeverEntered) {
  for (TFolderTreeAction action : {ftaDelete, ftaMove, ftaCopy}) {
    SCOPED_TRACE(testing::Message() << "action " << int(action));
    TTempFolder outside, tree, target;
    const TTree outsideTree = {L"o1.txt", L"deep\\", L"deep\\o2.txt", L"deep\\empty\\", L"deep\\ro.txt"};
    Plant(outside.Path(), {{L"o1.txt"}, {L"deep\\o2.txt"}, {L"deep\\empty\\"}, {L"deep\\ro.txt", FILE_ATTRIBUTE_READONLY}});
    Plant(tree.Path(), {{L"in.txt"}, {L"sub\\in2.txt"}});
    {
      TFolderLink link(tree / L"sub\\link", outside.Path());
      TFolderLink topLink(tree / L"toplink", outside / L"deep");

      EXPECT_NO_THROW(ProcessFolderTree(tree.Path(), target.Path(), L"*.*", action, true, true, NoCallback));

      EXPECT_TREE(outside.Path(), outsideTree);
      EXPECT_EQ(ReadTextFile(outside / L"deep\\o2.txt"), "deep\\o2.txt");
      TTree left = Tree(tree.Path());
      EXPECT_EQ(left.count(L"in.txt") + left.count(L"sub\\in2.txt"), action == ftaCopy ? 2u : 0u);
      if (action == ftaDelete) {
        EXPECT_TREE(target.Path(), {});
      } else {
        EXPECT_TREE(target.Path(), {L"in.txt", L"sub\\", L"sub\\in2.txt"});
      }
    }
    EXPECT_TREE(outside.Path(), outsideTree);
  }
}

// A folder that others may write to can have a listed subfolder renamed away
// and a link put at its name before the routine gets to it. The link is not
// entered, whatever the action, and what it leads to stays whole.
TEST(FolderTree, AFolderSwappedForALinkAfterItWasListedIsNotEntered) {
  for (TFolderTreeAction action : {ftaDelete, ftaMove, ftaCopy}) {
    SCOPED_TRACE(testing::Message() << "action " << int(action));
    TTempFolder outside, aside, tree, target;
    const TTree outsideTree = {L"o1.txt", L"deep\\", L"deep\\o2.txt", L"deep\\empty\\", L"deep\\ro.txt"};
    Plant(outside.Path(), {{L"o1.txt"}, {L"deep\\o2.txt"}, {L"deep\\empty\\"}, {L"deep\\ro.txt", FILE_ATTRIBUTE_READONLY}});
    Plant(tree.Path(), {{L"in.txt"}, {L"sub\\in2.txt"}, {L"sub\\deeper\\in3.txt"}});
    std::unique_ptr<TFolderLink> link;
    const TFolderListedHook swap = [&](const std::wstring& aFolder) {
      if (link || aFolder != tree.Path()) return;
      ASSERT_TRUE(MoveFileW((tree / L"sub").c_str(), (aside / L"sub").c_str()));
      link = std::make_unique<TFolderLink>(tree / L"sub", outside.Path());
    };

    EXPECT_NO_THROW(
        ProcessFolderTree(tree.Path(), target.Path(), L"*.*", action, true, true, NoCallback, nullptr, &swap));

    ASSERT_TRUE(link && link->Planted());
    EXPECT_TREE(outside.Path(), outsideTree);
    EXPECT_EQ(ReadTextFile(outside / L"deep\\o2.txt"), "deep\\o2.txt");
    if (action == ftaDelete) {
      EXPECT_TREE(target.Path(), {});
    } else {
      EXPECT_TREE(target.Path(), {L"in.txt"});
    }
    link.reset();
    EXPECT_TREE(outside.Path(), outsideTree);
  }
}

// The target of a copy inside its source is not entered however it is spelt:
// here through a link to the source (Wine shows no short names of its own to
// rely on, and the letter case was never the question). An earlier copy lies
// in it already, so that entering it would copy it into itself.
TEST(FolderTree, ACopyIntoAFolderInsideItsSourceSpeltAnotherWayIsNotCopiedIntoItself) {
  for (TFolderTreeAction action : {ftaCopy, ftaMove}) {
    SCOPED_TRACE(testing::Message() << "action " << int(action));
    TTempFolder temp;
    const std::wstring source = temp / L"source\\";
    Plant(source, {{L"a.txt"}, {L"d\\b.txt"}, {L"copy\\old.txt"}});
    TFolderLink alias(temp / L"alias", source);
    ASSERT_TRUE(alias.Planted());

    EXPECT_NO_THROW(ProcessFolderTree(source, temp / L"alias\\copy", L"*.*", action, true, true, NoCallback));

    if (action == ftaCopy) {
      EXPECT_TREE(source, {L"a.txt", L"d\\", L"d\\b.txt", L"copy\\", L"copy\\old.txt", L"copy\\a.txt", L"copy\\d\\",
                           L"copy\\d\\b.txt"});
    } else {
      EXPECT_TREE(source, {L"copy\\", L"copy\\old.txt", L"copy\\a.txt", L"copy\\d\\", L"copy\\d\\b.txt"});
    }
  }
}

// A drive's root as the source (a CD, a USB stick): its files are reached,
// never the volume's device in its place. The drive here is a scratch drive
// whose root is a temporary folder.
TEST(FolderTree, ADrivesRootIsProcessedLikeAnyFolder) {
  const TTree planted = {L"a.txt", L"d\\", L"d\\b.txt", L"d\\e\\", L"d\\e\\c.txt"};
  for (TFolderTreeAction action : {ftaCopy, ftaMove, ftaDelete}) {
    SCOPED_TRACE(testing::Message() << "action " << int(action));
    TTempFolder temp, target;
    Plant(temp / L"root\\", {{L"a.txt"}, {L"d\\b.txt"}, {L"d\\e\\c.txt"}});
    TScratchDrive drive(temp / L"root");
    if (!drive.Letter()) GTEST_SKIP() << "a scratch drive needs Wine";
    const std::wstring root = std::wstring(1, drive.Letter()) + L":\\";

    TTree visited;
    VisitFolderTree(root, [&](const std::wstring& aPath, unsigned long aAttributes) {
      visited.insert(aPath.substr(ExtendedLengthPath(root).size()) +
                     (aAttributes & FILE_ATTRIBUTE_DIRECTORY ? L"\\" : L""));
    });
    EXPECT_EQ(Describe(visited), Describe(planted));
    TFolderTreeOutcome outcome;
    EXPECT_NO_THROW(ProcessFolderTree(root, target.Path(), L"*.*", action, true, true, NoCallback, &outcome));

    EXPECT_TREE(root, action == ftaCopy ? planted : TTree{});
    EXPECT_TREE(target.Path(), action == ftaDelete ? TTree{} : planted);
    if (action != ftaCopy) {
      EXPECT_EQ(outcome.FilesDeleted, 3);
      // Below the root; Wine removes the folder that stands for the root too.
      EXPECT_GE(outcome.FoldersRemoved, 2);
    }
  }
}

// A read-only folder is removed as the system's own folder removal takes it,
// which refuses it: the tree's delete leaves it, with its attribute, also
// where it stays only because something inside it stays. (Wine keeps no
// read-only attribute on a folder, so there is nothing to see here; the
// FolderEntries tests show the same delete path on files and folders.)
TEST(FolderTree, ReadOnlyFoldersKeepTheirAttribute) {
  TTempFolder temp;
  const std::wstring root = temp / L"tree\\";
  const DWORD RO = FILE_ATTRIBUTE_READONLY;
  Plant(root, {{L"ro-empty\\", RO}, {L"ro-full\\held.txt"}, {L"ro-full\\", RO}, {L"plain\\x.txt"}});
  if (!(Attributes(root + L"ro-full") & RO)) GTEST_SKIP() << "the system keeps no read-only attribute on a folder";
  THeldFile held(root + L"ro-full\\held.txt");
  // What the system's own removal does with an empty read-only folder.
  ASSERT_TRUE(CreateDirectoryW((temp / L"probe").c_str(), nullptr));
  ASSERT_TRUE(SetFileAttributesW((temp / L"probe").c_str(), RO));
  const bool systemRemovesReadOnly = RemoveDirectoryW((temp / L"probe").c_str());

  EXPECT_NO_THROW(ProcessFolderTree(root, L"", L"*.*", ftaDelete, true, true, NoCallback));

  TTree expected = {L"ro-full\\", L"ro-full\\held.txt"};
  if (!systemRemovesReadOnly) expected.insert(L"ro-empty\\");
  EXPECT_TREE(root, expected);
  EXPECT_TRUE(Attributes(root + L"ro-full") & RO);
  if (!systemRemovesReadOnly) {
    EXPECT_TRUE(Attributes(root + L"ro-empty") & RO);
  }
}

// A file made read-only after its folder was listed: the listing's
// attributes do not show it, and the delete goes through all the same.
TEST(FolderTree, AFileMadeReadOnlyAfterItWasListedIsStillDeleted) {
  for (TFolderTreeAction action : {ftaDelete, ftaMove}) {
    SCOPED_TRACE(testing::Message() << "action " << int(action));
    TTempFolder source, target;
    Plant(source.Path(), {{L"a.txt"}, {L"sub\\b.txt"}});
    const TFolderListedHook makeReadOnly = [&](const std::wstring& aFolder) {
      for (const wchar_t* name : {L"a.txt", L"b.txt"})
        SetFileAttributesW((aFolder + name).c_str(), FILE_ATTRIBUTE_READONLY);
    };
    TFolderTreeOutcome outcome;

    EXPECT_NO_THROW(ProcessFolderTree(source.Path(), target.Path(), L"*.*", action, true, false, NoCallback, &outcome,
                                      &makeReadOnly));

    EXPECT_TREE(source.Path(), {});
    EXPECT_EQ(outcome.FilesDeleted, 2);
    EXPECT_TRUE(outcome.Left.empty());
  }
}
