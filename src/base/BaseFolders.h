// The known-folder lookup that the rest of the program calls: whichever
// provider is registered under IBaseFolders answers it.
#pragma once

#include <string>

#include "BaseFoldersIntf.h"

// The folder aCSIDL names, ending in "\" (see IBaseFolders). Raises the
// registry's errors when no provider is registered.
std::wstring GetFolder(int ACSIDL, bool AForceFolder);
