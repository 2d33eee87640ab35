// The application object: the program's title and its message processing.
#pragma once

#include <string>

class TApplication {
public:
  const std::wstring& Title() const { return FTitle; }
  void SetTitle(const std::wstring& aTitle) { FTitle = aTitle; }
  // Handles every window message waiting at this moment, then returns.
  void ProcessMessages();

private:
  std::wstring FTitle;
};

// The one application object of the process.
TApplication& Application();
