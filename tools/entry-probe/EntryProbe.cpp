// Test double of the program: the real entry sequence, units and dialog, with
// a removal step that fails on purpose. "/fail:<text>" raises an Exception with
// that text ("/fail:" alone an empty one); "/os:<code>" the OS error for a code;
// "/sleep:<ms>" takes that long, with the splash window up, before the others;
// "/notadmin" answers the administrator check with no (the seam of
// AdminRights.h: under Wine every program is an administrator);
// "/plantedsettings" has the settings folder owned by an ordinary user (the
// seam of SettingsFolder.h: Wine records no other owner); "/raisingsettings"
// has the look at the settings folder's owner raise an OS error (1338), which
// no answer of the system does here; "/restart"
// succeeds with an outcome that only a restart finishes; "/languagewait"
// fails unless the run reads its language files without ever waiting on
// another program's hold of one; anything else
// removes nothing and succeeds. With "/switches" the entry does not run: the
// exit code says what the program's switch functions read from this command
// line, 1 for "NoOrvantisLogo" plus 2 for "CheckVersionBeforeInstall".
#include <windows.h>

#include <sddl.h>

#include <vector>

#include "run/AdminRights.h"
#include "run/Entry.h"
#include "LangTranslator.h"
#include "SettingsFolder.h"
#include "SysUtils.h"
#include "common/uSetupFunc.h"

namespace {
// An ordinary user of some machine.
constexpr wchar_t kOrdinaryUserSid[] = L"S-1-5-21-1004336348-1177238915-682003330-1001";

TRemovalOutcome FailingRemoval() {
  for (const std::wstring& argument : CommandLineArguments())
    if (argument.rfind(L"/sleep:", 0) == 0) Sleep(static_cast<DWORD>(std::stoul(argument.substr(7))));
  for (const std::wstring& argument : CommandLineArguments()) {
    if (argument.rfind(L"/fail:", 0) == 0) throw Exception(argument.substr(6));
    if (argument.rfind(L"/os:", 0) == 0) RaiseLastOSError(static_cast<DWORD>(std::stoul(argument.substr(4))));
  }
  if (FindCmdLineSwitch(L"languagewait", L"/") && LanguageFilesWait() != owNever)
    throw Exception(L"the run may wait on a language file");
  TRemovalOutcome outcome;
  if (FindCmdLineSwitch(L"restart", L"/")) outcome.ServicesDeletedAtRestart.push_back(L"Pavlar82");
  return outcome;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (FindCmdLineSwitch(L"switches", L"/")) return (HasNoLogoSwitch() ? 1 : 0) | (HasCheckVersionSwitch() ? 2 : 0);
  if (FindCmdLineSwitch(L"notadmin", L"/")) SetAdministratorCheck([] { return false; });
  if (FindCmdLineSwitch(L"plantedsettings", L"/"))
    SetSettingsOwnerSource([](HANDLE) {
      PSID sid = nullptr;
      ConvertStringSidToSidW(kOrdinaryUserSid, &sid);
      std::vector<BYTE> bytes(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
      LocalFree(sid);
      return bytes;
    });
  if (FindCmdLineSwitch(L"raisingsettings", L"/"))
    SetSettingsOwnerSource([](HANDLE) -> std::vector<BYTE> { RaiseLastOSError(ERROR_INVALID_SECURITY_DESCR); });
  return RunEntry(FailingRemoval);
}
