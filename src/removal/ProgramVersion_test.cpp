// The version the built uninstall.exe carries, read from the file as Windows
// reads it, against the version the build was given (UNINSTALL_VERSION): in
// the version resource's numbers and texts and in the manifest's assembly
// identity. The log's start line is held to the same version where the log is
// tested (Unattended_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "Handles.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "common/uSetupFunc.h"
#include "uVersionInfo.h"

namespace {

std::wstring Program() { return TestBinFolder() + L"uninstall.exe"; }

std::wstring VersionText(DWORD aMS, DWORD aLS) {
  return Format(L"%u.%u.%u.%u", {HIWORD(aMS), LOWORD(aMS), HIWORD(aLS), LOWORD(aLS)});
}

// The program's manifest, as the loader finds it: resource 1 of type 24.
std::string ManifestOf(const std::wstring& aFile) {
  TOwnedModule module(LoadLibraryExW(aFile.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module) return {};
  HRSRC found = FindResourceW(module.Get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
  HGLOBAL loaded = found ? LoadResource(module.Get(), found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return bytes ? std::string(bytes, SizeofResource(module.Get(), found)) : std::string();
}

TEST(ProgramVersion, TheResourceCarriesTheBuildsVersionAndThePublisher) {
  const TVersionInfo info(Program());
  ASSERT_TRUE(info.FValid) << "uninstall.exe has no version resource, or is not built beside the tests";
  const VS_FIXEDFILEINFO* fixed = info.FixedFileInfo();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(VersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS), UNINSTALL_VERSION);
  EXPECT_EQ(VersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS), UNINSTALL_VERSION);
  EXPECT_EQ(info.GetVerValue(L"FileVersion"), UNINSTALL_VERSION);
  EXPECT_EQ(info.GetVerValue(L"ProductVersion"), UNINSTALL_VERSION);
  // The publisher as the product's Uninstall entry shows it.
  EXPECT_EQ(info.GetVerValue(L"CompanyName"), rs_setup_Publisher.str());
  EXPECT_EQ(info.GetVerValue(L"ProductName"), L"Corvane Suite");
  EXPECT_NE(info.GetVerValue(L"LegalCopyright").find(L"ORVANTIS"), std::wstring::npos);
}

TEST(ProgramVersion, TheManifestNamesTheBuildsVersion) {
  const std::string manifest = ManifestOf(Program());
  ASSERT_FALSE(manifest.empty()) << "uninstall.exe carries no manifest";
  const std::string identity =
      "<assemblyIdentity type=\"win32\" name=\"Orvantis.Uninstall\" version=\"" + ToNarrow(UNINSTALL_VERSION) + "\"/>";
  EXPECT_NE(manifest.find(identity), std::string::npos) << manifest;
}

}  // namespace
