// Whether this run may remove the product: stopping and deleting services and
// writing under the machine's folders and registry need administrator rights.
#pragma once

// True when the process's token counts the local Administrators group: an
// administrator's elevated run. Under User Account Control an administrator's
// unelevated run holds the group only to deny access, and is refused.
bool HasAdministratorRights();

// Test double seam: where the answer comes from. The system's token by
// default; Wine runs every program as an administrator, so a test program
// puts its own answer here. Returns the check it replaces; null puts the
// system's back.
using TAdministratorCheck = bool (*)();
TAdministratorCheck SetAdministratorCheck(TAdministratorCheck aCheck);
