// What the deletion of the product folder could not take off, and what
// becomes of it.
#pragma once

#include <string>

// Does nothing when aFolder is gone. Otherwise raises an Exception that names
// the first file still in it (or, without one, the deepest folder) and the
// system's reason that it cannot be deleted.
void RaiseForLeftovers(const std::wstring& aFolder);
