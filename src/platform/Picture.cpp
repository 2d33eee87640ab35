#include "Picture.h"

#include <wincodec.h>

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
  if (aSize > MAXDWORD) Check(E_INVALIDARG);
  TComApartment apartment;  // for the imaging component, for the length of one decode
  TComPtr<IWICImagingFactory> factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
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
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) Check(E_INVALIDARG);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as the decoder gives the rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  TOwnedGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) RaiseLastOSError();
  const UINT stride = width * 4;
  Check(converted->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)));

  FBitmap = std::move(bitmap);
  FWidth = static_cast<int>(width);
  FHeight = static_cast<int>(height);
  if (FOnChange) FOnChange();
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
