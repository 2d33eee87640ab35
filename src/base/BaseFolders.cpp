/*
 * Asks the registry for the provider on each call, so a replaced registration takes effect at
 * once.
 */
#include "BaseFolders.h"

#include "BaseInterfaces.h"

std::wstring GetFolder(int ACSIDL, bool AForceFolder) {
  TInterfaceRef<IBaseFolders> folders =
      InterfaceCast<IBaseFolders>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseFolders::IID));
  return folders->GetFolder(ACSIDL, AForceFolder);
}
