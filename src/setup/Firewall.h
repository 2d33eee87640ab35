// Firewall exceptions of uSetup: whether the firewall runs and is switched on
// for the current profile, and an authorized-application entry that admits an
// executable. The calling thread must have COM initialised.
#pragma once

#include <string>

// The firewall service ("MpsSvc", before Vista "SharedAccess") is running.
// Never raises.
bool Firewall_ServiceRunning();
// The firewall is switched on for the current profile. Raises the COM error
// only when the firewall manager cannot be created while its service runs;
// every later failure reads as switched off.
bool Firewall_Enabled();
// Adds, or replaces, the entry that admits AFileName from any address over any
// IP version, shown as AName. Raises a fixed message for a missing file and the
// COM error for anything the firewall refuses.
void Firewall_SwitchProgramm(const std::wstring& AFileName, const std::wstring& AName, bool AEnabled);
