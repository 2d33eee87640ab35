#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "Picture.h"
#include "SysUtils.h"

namespace {

std::vector<BYTE> ResourceBytes(const wchar_t* aName) {
  HRSRC resource = FindResourceW(nullptr, aName, RT_RCDATA);
  const void* data = resource ? LockResource(LoadResource(nullptr, resource)) : nullptr;
  if (!data) return {};
  const BYTE* bytes = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(bytes, bytes + SizeofResource(nullptr, resource));
}

}  // namespace

// The program carries the splash's pictures as they are once decoded, so
// that showing them needs no decoder; the PNG art stays what is drawn and
// edited, and the two must never drift apart.
TEST(SetupArt, TheProgramsPicturesAreTheDecodeOfTheirArt) {
  struct TCase {
    const wchar_t* Stored;
    const wchar_t* Art;
  };
  for (const TCase& c : {TCase{L"PRODUCT", L"PRODUCT_ART"}, TCase{L"WORDMARK", L"WORDMARK_ART"}}) {
    const std::vector<BYTE> stored = ResourceBytes(c.Stored);
    ASSERT_FALSE(stored.empty()) << ToNarrow(c.Stored);
    TPicture art;
    art.LoadFromResourceName(nullptr, c.Art);
    EXPECT_TRUE(art.SaveToStoredForm() == stored)
        << ToNarrow(c.Stored) << " differs from the decode of its PNG: run scripts/splash-art.sh and commit both";
  }
}
