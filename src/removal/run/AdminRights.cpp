/*
 * Answers the rights question through a replaceable check, falling back to the token's group
 * membership while none is set.
 */
#include "run/AdminRights.h"

#include <windows.h>

#include "Handles.h"

namespace {

bool TokenHoldsAdministrators() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  TOwnedSid administrators;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                administrators.Put()))
    return false;
  // Checks the enabled groups of the thread's or process's own token.
  BOOL member = FALSE;
  // A failed query counts as no membership, so an error refuses rights.
  return CheckTokenMembership(nullptr, administrators.Get(), &member) && member;
}

TAdministratorCheck GAdministratorCheck = nullptr;

}  // namespace

bool HasAdministratorRights() { return GAdministratorCheck ? GAdministratorCheck() : TokenHoldsAdministrators(); }

TAdministratorCheck SetAdministratorCheck(TAdministratorCheck aCheck) {
  // Never null: with no check set, the caller gets the token check, which it can call or hand
  // back.
  TAdministratorCheck previous = GAdministratorCheck ? GAdministratorCheck : TokenHoldsAdministrators;
  GAdministratorCheck = aCheck;
  return previous;
}
