/*
 * Asks the Restart Manager which processes have a file in use and turns its answer into display
 * strings. Each query binds the functions afresh, then opens a session, registers the one path,
 * reads the list and ends the session. A failed step gives an empty list, so a caller cannot tell
 * "nobody" from "could not ask".
 */
#include "common/FileHolders.h"

#include <windows.h>
#include <restartmanager.h>

#include "LibrarySearch.h"

namespace {

// The Restart Manager's functions, bound by name: the library is loaded only
// when a file stays, and from the system folder (LibrarySearch.h).
class TRestartManager {
public:
  TRestartManager() {
    FLibrary.Bind(FStartSession, "RmStartSession");
    FLibrary.Bind(FEndSession, "RmEndSession");
    FLibrary.Bind(FRegisterResources, "RmRegisterResources");
    FLibrary.Bind(FGetList, "RmGetList");
  }
  // Holders calls the pointers unchecked, so it may run only when this is true.
  bool Available() const { return FStartSession && FEndSession && FRegisterResources && FGetList; }

  std::vector<std::wstring> Holders(const std::wstring& aPath) const {
    DWORD session = 0;
    // The constant leaves out the terminating null, hence the extra character.
    wchar_t key[CCH_RM_SESSION_KEY + 1] = {};
    if (FStartSession(&session, 0, key) != ERROR_SUCCESS) return {};
    // Failures inside come back as an empty list, so the session is still ended below.
    std::vector<std::wstring> names = ListHolders(session, aPath);
    FEndSession(session);
    return names;
  }

private:
  std::vector<std::wstring> ListHolders(DWORD aSession, const std::wstring& aPath) const {
    LPCWSTR files[] = {aPath.c_str()};
    if (FRegisterResources(aSession, 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS) return {};
    std::vector<RM_PROCESS_INFO> processes;
    DWORD result = ERROR_MORE_DATA;
    // The list may grow between the two calls; a few rounds settle it.
    for (int round = 0; round < 3 && result == ERROR_MORE_DATA; ++round) {
      // With two holders, round 0 offers no room and learns needed = 2; round 1 fills both.
      UINT needed = 0, count = static_cast<UINT>(processes.size());
      DWORD reasons = 0;
      result = FGetList(aSession, &needed, &count, processes.data(), &reasons);
      // On success count is what was filled in, which may be less than the room offered.
      processes.resize(result == ERROR_MORE_DATA ? needed : count);
    }
    std::vector<std::wstring> names;
    // A list still growing after the third round also ends here, unnamed.
    if (result != ERROR_SUCCESS) return names;
    for (const RM_PROCESS_INFO& process : processes)
      names.push_back(std::wstring(process.strAppName) + L" (" + std::to_wstring(process.Process.dwProcessId) + L")");
    return names;
  }

  TSystemLibrary FLibrary{L"rstrtmgr.dll"};
  decltype(&RmStartSession) FStartSession = nullptr;
  decltype(&RmEndSession) FEndSession = nullptr;
  decltype(&RmRegisterResources) FRegisterResources = nullptr;
  decltype(&RmGetList) FGetList = nullptr;
};

}  // namespace

std::vector<std::wstring> ProgramsHoldingFile(const std::wstring& aPath) {
  TRestartManager manager;
  return manager.Available() ? manager.Holders(aPath) : std::vector<std::wstring>{};
}
