/*
 * Checks that a picture keeps its pixels when it is saved and loaded again, and that stored bytes
 * altered in one place are refused. The tests share one helper that loads the embedded picture and
 * saves it to stored bytes. One test reads those bytes directly, another loads them into a second
 * picture and draws it, and the last damages a fresh copy for each case before loading it over a
 * good picture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Handles.h"
#include "Picture.h"
#include "SysUtils.h"

namespace {

// The reference points into the vector's own buffer, so it must not be kept across a resize, and
// the vector must already hold a whole header.
BITMAPINFOHEADER& HeaderOf(std::vector<BYTE>& aStored) { return *reinterpret_cast<BITMAPINFOHEADER*>(aStored.data()); }

// The test picture, 8 x 4 pixels: the left half opaque red, the right half
// fully transparent, in the stored form.
std::vector<BYTE> StoredHalfRed() {
  TPicture picture;
  picture.LoadFromResourceName(nullptr, L"HALFRED");
  return picture.SaveToStoredForm();
}

}  // namespace

TEST(Picture, TheStoredFormHoldsTheDecodedRowsTopDownAndPremultiplied) {
  std::vector<BYTE> stored = StoredHalfRed();
  ASSERT_EQ(stored.size(), sizeof(BITMAPINFOHEADER) + 8 * 4 * 4);
  const BITMAPINFOHEADER& header = HeaderOf(stored);
  EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(header.biWidth, 8);
  EXPECT_EQ(header.biHeight, -4);  // top-down
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(header.biSizeImage, 8u * 4 * 4);
  const BYTE* pixels = stored.data() + sizeof(BITMAPINFOHEADER);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Rows of 32-bit pixels have no padding, so pixel (2, 1) lies at byte (1 * 8 + 2) * 4 = 40.
      const BYTE* bgra = pixels + (y * 8 + x) * 4;
      // The bytes are blue, green, red, alpha. Premultiplying leaves no colour in a transparent
      // pixel, hence four zeros on the right.
      const std::vector<BYTE> expected = x < 4 ? std::vector<BYTE>{0, 0, 255, 255} : std::vector<BYTE>{0, 0, 0, 0};
      EXPECT_EQ(std::vector<BYTE>(bgra, bgra + 4), expected) << x << "," << y;
    }
  }
}

TEST(Picture, AStoredPictureLoadsAsThePictureItWasSavedFrom) {
  const std::vector<BYTE> stored = StoredHalfRed();
  TPicture picture;
  int changes = 0;
  // Set before the load, because a successful load calls it exactly once, after the new size is in
  // place.
  picture.SetOnChange([&] { ++changes; });
  picture.LoadFromMemory(stored.data(), stored.size());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(picture.Width(), 8);
  EXPECT_EQ(picture.Height(), 4);
  EXPECT_EQ(picture.SaveToStoredForm(), stored);

  // Drawn over white, blended by its alpha: red on the left, white through the right.
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  TOwnedGdiObject target(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(target);
  TOwnedMemoryDC dc(CreateCompatibleDC(nullptr));
  // The DC's first bitmap is put back at the end, so that the target is not selected when it is
  // destroyed.
  HGDIOBJ old = SelectObject(dc.Get(), target.Get());
  PatBlt(dc.Get(), 0, 0, 16, 8, WHITENESS);
  picture.Draw(dc.Get(), {0, 0, 16, 8});  // stretched to twice its size
  // Each source column covers two target columns: column 3 lands on 6 and 7, column 4 on 8 and 9.
  // Columns 7 and 8 therefore test both sides of the colour edge.
  EXPECT_EQ(GetPixel(dc.Get(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc.Get(), 7, 7), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc.Get(), 8, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc.Get(), 15, 7), RGB(255, 255, 255));
  SelectObject(dc.Get(), old);
}

TEST(Picture, StoredPicturesThatAreNotExactlyWhatASaveWritesAreRefused) {
  const std::wstring invalidData = L"Invalid image. " + SysErrorMessage(ERROR_INVALID_DATA);
  const std::wstring tooLarge = L"Invalid image. " + SysErrorMessage(static_cast<DWORD>(E_INVALIDARG));
  struct TCase {
    const char* What;
    std::function<void(std::vector<BYTE>&)> Change;
    // A reference, so the two message strings must outlive the table.
    const std::wstring& Message;
  };
  // No case touches the first four bytes, the header size that marks the stored form; otherwise
  // the data would go to the decoder instead. Even 20 bytes still hold that mark. A height of -3
  // fails because 8 * 3 * 4 = 96 differs from the stored count of 128. The two oversized cases get
  // the other message because the size limit is checked before the header is compared.
  const TCase cases[] = {
      {"a header cut short", [](std::vector<BYTE>& s) { s.resize(20); }, invalidData},
      {"the header alone", [](std::vector<BYTE>& s) { s.resize(sizeof(BITMAPINFOHEADER)); }, invalidData},
      {"a row cut short", [](std::vector<BYTE>& s) { s.pop_back(); }, invalidData},
      {"a byte too many", [](std::vector<BYTE>& s) { s.push_back(0); }, invalidData},
      {"rows bottom-up", [](std::vector<BYTE>& s) { HeaderOf(s).biHeight = 4; }, invalidData},
      {"24 bits a pixel", [](std::vector<BYTE>& s) { HeaderOf(s).biBitCount = 24; }, invalidData},
      {"bit fields", [](std::vector<BYTE>& s) { HeaderOf(s).biCompression = BI_BITFIELDS; }, invalidData},
      {"two planes", [](std::vector<BYTE>& s) { HeaderOf(s).biPlanes = 2; }, invalidData},
      {"a palette", [](std::vector<BYTE>& s) { HeaderOf(s).biClrUsed = 2; }, invalidData},
      {"no width", [](std::vector<BYTE>& s) { HeaderOf(s).biWidth = 0; }, invalidData},
      {"a negative width", [](std::vector<BYTE>& s) { HeaderOf(s).biWidth = -8; }, invalidData},
      {"rows the header does not count", [](std::vector<BYTE>& s) { HeaderOf(s).biHeight = -3; }, invalidData},
      {"wider than any picture may be", [](std::vector<BYTE>& s) { HeaderOf(s).biWidth = 16385; }, tooLarge},
      {"taller than any picture may be", [](std::vector<BYTE>& s) { HeaderOf(s).biHeight = -16385; }, tooLarge},
  };
  for (const TCase& c : cases) {
    std::vector<BYTE> stored = StoredHalfRed();
    c.Change(stored);
    TPicture picture;
    // Gives the picture something to lose, so the checks after the refused load can show that it
    // was kept.
    picture.LoadFromResourceName(nullptr, L"HALFRED");
    try {
      picture.LoadFromMemory(stored.data(), stored.size());
      ADD_FAILURE() << c.What << ": no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.What;
    }
    EXPECT_EQ(picture.Width(), 8) << c.What << ": the old picture stays";
    EXPECT_EQ(picture.SaveToStoredForm(), StoredHalfRed()) << c.What;
  }
}

