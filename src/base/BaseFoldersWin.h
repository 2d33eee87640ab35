// The known-folder provider for Windows, registered under IBaseFolders.
#pragma once

#include "BaseFoldersIntf.h"
#include "BaseInterfaces.h"

// Keeps no state: every lookup of IBaseFolders gets a fresh one, and any
// thread may use it.
class TBaseFoldersWin : public TInterfacedObject2, public IBaseFolders {
public:
  static const TInterfacedObject2Class& ClassInfo();
  const TClass& ClassType() const override;

  // The temporary folder exactly as the system reports it, whatever its
  // length; a shell folder with "\" appended, or a lone "\" when the shell
  // cannot give it. The shell's own result code is not consulted: an empty
  // answer is the failure.
  std::wstring GetFolder(int ACSIDL, bool AForceFolder) override;
};

void BaseFoldersWin_Initialization();
