#include "Product.h"

#include <windows.h>

#include "Handles.h"
#include "LongPaths.h"
#include "MachineView.h"
#include "OpenInFolder.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "SysUtils.h"
#include "uSetupFunc.h"

namespace {

// The real Program Files folder or none: a "Keepcase" folder in a stand-in
// for it is somebody else's.
std::wstring ProgramFiles() { return GetSpecialFolderOrRaise(CSIDL_PROGRAM_FILES_OF_PROGRAM); }

// Where aProgramFiles really is, ending in "". An administrator may have
// moved the folder and left a junction at the name the system gives; the
// removal's deletes refuse a link anywhere on a path, so the folder is
// resolved here, once, as the administrator placed it. Only this folder is:
// the product folder and all below it are taken as they stand, and a link
// there is never followed. A folder that cannot be opened stays as named.
std::wstring Resolved(const std::wstring& aProgramFiles) {
  const TOwnedKernelHandle folder(CreateFileW(aProgramFiles.c_str(), FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const std::wstring resolved = folder ? FinalPathOf(folder.Get()) : std::wstring();
  return resolved.empty() ? aProgramFiles : IncludeTrailingPathDelimiter(resolved);
}

}  // namespace

std::wstring ProductFolder() { return ProgramFiles() + kProductFolder; }

TProduct ProductOnThisMachine() {
  const std::wstring programFiles = Resolved(ProgramFiles());
  TProduct product;
  product.FolderShown = programFiles + kProductFolder;
  product.Folder = ExtendedLengthPath(product.FolderShown);
  // The long form reaches each file however long the Program Files path is.
  for (const wchar_t* relative : kProductFiles)
    product.Files.push_back({relative, ExtendedLengthPath(programFiles + relative)});
  product.Services = {kMainServiceName, kSentinelServiceName};
  product.Uninstaller = UninstallerPartsIn(product.Folder);
  return product;
}
