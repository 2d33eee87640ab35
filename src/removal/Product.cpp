#include "Product.h"

#include <windows.h>

#include "LongPaths.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "uSetupFunc.h"

namespace {

// The real Program Files folder or none: a "Keepcase" folder in a stand-in
// for it is somebody else's.
std::wstring ProgramFiles() { return GetSpecialFolderOrRaise(CSIDL_PROGRAM_FILES_OF_PROGRAM); }

}  // namespace

std::wstring ProductFolder() { return ProgramFiles() + kProductFolder; }

TProduct ProductOnThisMachine() {
  const std::wstring programFiles = ProgramFiles();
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
