// The switches of an unattended run, beside the program's other switches: how
// much the run shows, where its log goes, and the request for the switch list.
// They are matched like the others: a whole argument, "/" or "-" and the
// name, in any letter case; arguments they do not know are left alone.
#pragma once

#include <string>
#include <vector>

// How much a run shows: everything (the splash and any message), the splash
// alone (nothing waits for a click), or nothing at all.
enum TUiLevel { ulFull, ulPassive, ulQuiet };

struct TRunOptions {
  // "/quiet" ("/q") wins over "/passive", whatever their order.
  TUiLevel UiLevel = ulFull;
  // "/log <file>" ("/l <file>"): the file named by the next argument; the
  // last one given counts. Empty without the switch.
  std::wstring LogFile;
  // "/?" ("/help").
  bool Help = false;
  // "/norestart": accepted; the program never restarts the machine anyway.
  bool NoRestart = false;
  // A switch used wrongly, as it was typed ("/log" with no file after it, or
  // with another switch where the file belongs); empty when all is well.
  std::wstring MisusedSwitch;
};

TRunOptions ReadRunOptions(const std::vector<std::wstring>& aArguments);
// The program's own command line.
TRunOptions ReadRunOptions();
