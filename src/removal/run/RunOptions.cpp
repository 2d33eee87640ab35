/*
 * Reads the arguments in one pass from left to right into a TRunOptions; only the log switch looks
 * one argument ahead. Misuse is recorded in the result, and reading goes on after it. The overload
 * without parameters feeds the process's own command line to the same loop.
 */
#include "run/RunOptions.h"

#include "SysUtils.h"

namespace {

bool Is(const std::wstring& aArgument, std::wstring_view aSwitch, std::wstring_view aPrefixes = L"-/") {
  return FindCmdLineSwitch(std::vector<std::wstring>{aArgument}, aSwitch, aPrefixes);
}

// An argument that one of the program's switches takes for itself cannot be a
// log file's name: "/log /quiet" has lost its file, not named one "/quiet".
bool IsAnySwitch(const std::wstring& aArgument) {
  for (const wchar_t* name : {L"quiet", L"q", L"passive", L"log", L"l", L"norestart", L"?", L"help", L"ru", L"en",
                              L"GenAll"})
    if (Is(aArgument, name)) return true;
  // These two also take a backslash, so "/log \NoOrvantisLogo" lacks its file, while "\quiet"
  // passes as a file name.
  for (const wchar_t* name : {L"NoOrvantisLogo", L"CheckVersionBeforeInstall"})
    if (Is(aArgument, name, L"-/\\")) return true;
  return false;
}

}  // namespace

TRunOptions ReadRunOptions(const std::vector<std::wstring>& aArguments) {
  TRunOptions options;
  bool quiet = false, passive = false;
  for (size_t i = 0; i < aArguments.size(); ++i) {
    const std::wstring& argument = aArguments[i];
    if (Is(argument, L"quiet") || Is(argument, L"q")) {
      quiet = true;
    } else if (Is(argument, L"passive")) {
      passive = true;
    } else if (Is(argument, L"norestart")) {
      options.NoRestart = true;
    } else if (Is(argument, L"?") || Is(argument, L"help")) {
      options.Help = true;
    } else if (Is(argument, L"log") || Is(argument, L"l")) {
      // A refused argument is not consumed, so the loop still reads it as a switch: "/log /quiet"
      // gives ulQuiet and MisusedSwitch "/log".
      if (i + 1 < aArguments.size() && !aArguments[i + 1].empty() && !IsAnySwitch(aArguments[i + 1])) {
        options.LogFile = aArguments[++i];
      } else if (options.MisusedSwitch.empty()) {
        // The first misuse stays, even when a later "/log" has its file.
        options.MisusedSwitch = argument;
      }
    }
  }
  options.UiLevel = quiet ? ulQuiet : passive ? ulPassive : ulFull;
  return options;
}

TRunOptions ReadRunOptions() { return ReadRunOptions(CommandLineArguments()); }
