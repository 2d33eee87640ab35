// Writes the stored form of a picture: decodes the picture file named by the
// first argument as the program would (TPicture, through the system's imaging
// component) and writes what the decode left in memory to the file named by
// the second. A failure is printed and ends with exit code 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Picture.h"
#include "SysUtils.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: stored-picture PICTURE STORED\n", stderr);
    return 2;
  }
  try {
    std::ifstream input(std::filesystem::path(argv[1]), std::ios::binary);
    if (!input) throw Exception(L"cannot read " + std::wstring(argv[1]));
    const std::vector<char> encoded((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    TPicture picture;
    picture.LoadFromMemory(encoded.data(), encoded.size());
    const std::vector<BYTE> stored = picture.SaveToStoredForm();
    SaveBytesToFile(argv[2], std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", ToNarrow(e.Message()).c_str());
    return 1;
  }
  return 0;
}
