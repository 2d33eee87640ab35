// Which programs hold a file open, as far as the system can say.
#pragma once

#include <string>
#include <vector>

// The programs that hold aPath open, as the system's Restart Manager names
// them: "name (process id)". Empty where it cannot say: a system without it,
// or one that finds none (Wine's finds none).
std::vector<std::wstring> ProgramsHoldingFile(const std::wstring& aPath);
