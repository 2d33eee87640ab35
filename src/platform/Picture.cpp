#include "Picture.h"

#include <wincodec.h>

#include <cstdint>
#include <cstring>

#include "ComObj.h"
#include "SysUtils.h"

TResourceString SResNotFound{L"Resource %s not found"};
TResourceString SInvalidImage{L"Invalid image. %s"};

namespace {

// Pictures larger than this are refused rather than allocated.
constexpr UINT kMaxPictureSide = 16384;

void Check(HRESULT aResult) {
  if (FAILED(aResult)) throw Exception(Format(SInvalidImage.c_str(), {SysErrorMessage(static_cast<DWORD>(aResult))}));
}

void CheckSize(UINT aWidth, UINT aHeight) {
  if (aWidth == 0 || aHeight == 0 || aWidth > kMaxPictureSide || aHeight > kMaxPictureSide) Check(E_INVALIDARG);
}

// The header of a picture in memory, and of the stored form: 32 bits a pixel,
// top-down, as the decoder gives the rows and as blending wants them.
BITMAPINFOHEADER PictureHeader(UINT aWidth, UINT aHeight) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = static_cast<LONG>(aWidth);
  header.biHeight = -static_cast<LONG>(aHeight);
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = aWidth * aHeight * 4;
  return header;
}

struct TPictureBits {
  TOwnedGdiObject Bitmap;
  UINT Width = 0;
  UINT Height = 0;
  BYTE* Bits = nullptr;  // the rows, 4 * Width bytes each, top down
};

TPictureBits NewPicture(UINT aWidth, UINT aHeight) {
  BITMAPINFO info{};
  info.bmiHeader = PictureHeader(aWidth, aHeight);
  TPictureBits picture;
  void* bits = nullptr;
  picture.Bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!picture.Bitmap) RaiseLastOSError();
  picture.Width = aWidth;
  picture.Height = aHeight;
  picture.Bits = static_cast<BYTE*>(bits);
  return picture;
}

// The stored form starts with the size of its header; every format the
// imaging component reads starts with a signature of its own (PNG with 0x89,
// BMP with "BM", ...), none of them with that.
bool IsStoredForm(const void* aData, size_t aSize) {
  DWORD headerSize = 0;
  if (aSize < sizeof(headerSize)) return false;
  memcpy(&headerSize, aData, sizeof(headerSize));
  return headerSize == sizeof(BITMAPINFOHEADER);
}

[[noreturn]] void RefuseStoredForm() {
  throw Exception(Format(SInvalidImage.c_str(), {SysErrorMessage(ERROR_INVALID_DATA)}));
}

// Loading is a copy: only the one header this code writes is taken, followed
// by exactly its rows.
TPictureBits CopyStoredForm(const void* aData, size_t aSize) {
  BITMAPINFOHEADER header;
  if (aSize < sizeof(header)) RefuseStoredForm();
  memcpy(&header, aData, sizeof(header));
  if (header.biWidth <= 0 || header.biHeight >= 0) RefuseStoredForm();
  const UINT width = static_cast<UINT>(header.biWidth);
  const UINT height = static_cast<UINT>(-static_cast<int64_t>(header.biHeight));
  CheckSize(width, height);
  const BITMAPINFOHEADER expected = PictureHeader(width, height);
  if (memcmp(&header, &expected, sizeof(header)) != 0 || aSize - sizeof(header) != expected.biSizeImage)
    RefuseStoredForm();
  TPictureBits picture = NewPicture(width, height);
  memcpy(picture.Bits, static_cast<const BYTE*>(aData) + sizeof(header), expected.biSizeImage);
  return picture;
}

TPictureBits Decode(const void* aData, size_t aSize) {
  if (aSize > MAXDWORD) Check(E_INVALIDARG);
  TComApartment apartment;  // for the imaging component, for the length of one decode
  TComPtr<IWICImagingFactory> factory;
  Check(Ole::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                         reinterpret_cast<void**>(factory.Put())));
  TComPtr<IWICStream> stream;
  Check(factory->CreateStream(stream.Put()));
  Check(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(aData)), static_cast<DWORD>(aSize)));
  TComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Put()));
  TComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.Put()));
  // Through the factory, not the imaging library's own export: the library
  // is then loaded when a picture is decoded, not by every start of the program.
  TComPtr<IWICFormatConverter> converted;
  Check(factory->CreateFormatConverter(converted.Put()));
  Check(converted->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom));
  UINT width = 0, height = 0;
  Check(converted->GetSize(&width, &height));
  CheckSize(width, height);
  TPictureBits picture = NewPicture(width, height);
  const UINT stride = width * 4;
  Check(converted->CopyPixels(nullptr, stride, stride * height, picture.Bits));
  return picture;
}

}  // namespace

void TPicture::LoadFromResourceName(HMODULE aModule, const std::wstring& aName) {
  if (!aModule) aModule = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(aModule, aName.c_str(), RT_RCDATA);
  HGLOBAL loaded = resource ? LoadResource(aModule, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw Exception(Format(SResNotFound.c_str(), {aName}));
  LoadFromMemory(data, SizeofResource(aModule, resource));
}

void TPicture::LoadFromMemory(const void* aData, size_t aSize) {
  TPictureBits picture = IsStoredForm(aData, aSize) ? CopyStoredForm(aData, aSize) : Decode(aData, aSize);
  FBitmap = std::move(picture.Bitmap);
  FWidth = static_cast<int>(picture.Width);
  FHeight = static_cast<int>(picture.Height);
  if (FOnChange) FOnChange();
}

std::vector<BYTE> TPicture::SaveToStoredForm() const {
  if (!FBitmap) return {};
  DIBSECTION section{};
  if (GetObjectW(FBitmap.Get(), sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits)
    RaiseLastOSError();
  GdiFlush();  // the bits as drawn so far
  const BITMAPINFOHEADER header = PictureHeader(static_cast<UINT>(FWidth), static_cast<UINT>(FHeight));
  std::vector<BYTE> stored(sizeof(header) + header.biSizeImage);
  memcpy(stored.data(), &header, sizeof(header));
  memcpy(stored.data() + sizeof(header), section.dsBm.bmBits, header.biSizeImage);
  return stored;
}

void TPicture::Draw(HDC aDC, const RECT& aRect) const {
  if (!FBitmap) return;
  TOwnedMemoryDC source(CreateCompatibleDC(aDC));
  if (!source) return;
  HGDIOBJ old = SelectObject(source.Get(), FBitmap.Get());
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // gdi32's own export of the blend: the library that re-exports it would be
  // one more for every start to load.
  GdiAlphaBlend(aDC, aRect.left, aRect.top, aRect.right - aRect.left, aRect.bottom - aRect.top, source.Get(), 0, 0, FWidth,
             FHeight, blend);
  SelectObject(source.Get(), old);
}
