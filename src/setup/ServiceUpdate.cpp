// Bringing a service pair to its new files and running it in one call.
#include <optional>

#include "FileIdentity.h"
#include "FileObjects.h"
#include "ServiceControl.h"
#include "SysUtils.h"
#include "uSetup.h"

namespace {

// Equal but for the case of the ASCII letters A to Z; every other character
// must match exactly, so the result does not hang on the user's locale.
bool SameTextAscii(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Whether both paths lead to one existing file: the same volume and the same
// file index. Other spellings of a path (letter case outside ASCII, a short
// 8.3 name, "..", a link) name the same file, and a copy onto itself fails
// every attempt, after the services were taken down.
bool SameExistingFile(const std::wstring& a, const std::wstring& b) {
  const std::optional<TFileIdentity> first = IdentityOfPath(a);
  return first && IdentityOfPath(b) == first;
}

}  // namespace

void TServiceControl::SmartUpdateAndRun(const std::vector<std::wstring>& Source,
                                        const std::vector<std::wstring>& Target) {
  // Refused before the services are touched: halfway through, the product
  // would be left without its services.
  if (Target.size() < 2 || Target.size() < Source.size())
    throw Exception(Format(rs_err_UpdateFileLists.c_str(), {FName, Target.size(), Source.size()}));

  OpenIfClosed();
  if (Installed()) {
    Stop();
    Uninstall();
  }
  CloseServices();

  for (size_t i = 0; i < Source.size(); ++i) {
    if (Source[i].empty() || SameTextAscii(Source[i], Target[i]) || SameExistingFile(Source[i], Target[i])) continue;
    TFileControl copy(Source[i], Target[i]);
    copy.Copy();
  }

  // A pair that was installed keeps the executables of its old configuration.
  if (FFileName.empty()) SetFileName(Target[0]);
  if (FSentinelFileName.empty()) SetSentinelFileName(Target[1]);

  OpenIfClosed();
  if (!Installed()) Install();
  if (!Installed()) throw Exception(Format(rs_err_ServiceNotFound.c_str(), {FName}));
  Start();
}
