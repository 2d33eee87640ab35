/*
 * Captures parts of the screen, writes and reads such pictures as PNG files through the Windows
 * Imaging Component, and measures how far two of them differ. A TPixels holds its rows from the
 * top down, each pixel as 0x00RRGGBB. The capture and the loader both clear the top byte, so
 * pictures from either source can be compared. A failed capture or load shows as an empty TPixels,
 * a failed save as false.
 */
#include "ScreenCapture.h"

#include <wincodec.h>

#include <algorithm>
#include <cstdlib>

#include "ComObj.h"
#include "Handles.h"

namespace {

// The distance is that of the channel that differs most, not a sum: 0x102030 and 0x102838 differ
// by 0, 8 and 8, which gives 8. The top byte is not looked at.
int ChannelDistance(uint32_t a, uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return largest;
}

// COLORREF keeps red in the lowest byte, the pixels here keep blue there: RGB(255, 128, 0) becomes
// 0x00FF8000.
uint32_t FromColorRef(COLORREF aColor) {
  return (static_cast<uint32_t>(GetRValue(aColor)) << 16) | (GetGValue(aColor) << 8) | GetBValue(aColor);
}

// On failure the pointer stays empty, which the callers test for. COM must already be started on
// the thread.
TComPtr<IWICImagingFactory> ImagingFactory() {
  TComPtr<IWICImagingFactory> factory;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                   reinterpret_cast<void**>(factory.Put()));
  return factory;
}

}  // namespace

COLORREF TPixels::Pixel(int aX, int aY) const {
  const uint32_t rgb = Bits.at(static_cast<size_t>(aY) * Width + aX);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The area is first cut to the picture, so one that lies wholly outside it gives false.
bool TPixels::HasOtherThan(COLORREF aColor, const RECT& aArea, int aTolerance) const {
  const uint32_t wanted = FromColorRef(aColor);
  for (int y = std::max<int>(aArea.top, 0); y < std::min<int>(aArea.bottom, Height); ++y)
    for (int x = std::max<int>(aArea.left, 0); x < std::min<int>(aArea.right, Width); ++x)
      if (ChannelDistance(Bits[static_cast<size_t>(y) * Width + x], wanted) > aTolerance) return true;
  return false;
}

TPixels CaptureScreen(const RECT& aArea) {
  TPixels pixels;
  pixels.Width = aArea.right - aArea.left;
  pixels.Height = aArea.bottom - aArea.top;
  if (pixels.Width <= 0 || pixels.Height <= 0) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = pixels.Width;
  // A negative height asks for rows from the top down, the order in which TPixels is indexed.
  info.bmiHeader.biHeight = -pixels.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  TOwnedGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  TWindowDC screen(nullptr);
  TOwnedMemoryDC memory(CreateCompatibleDC(screen.Get()));
  if (!bitmap || !memory) return {};
  HGDIOBJ old = SelectObject(memory.Get(), bitmap.Get());
  const BOOL copied =
      BitBlt(memory.Get(), 0, 0, pixels.Width, pixels.Height, screen.Get(), aArea.left, aArea.top, SRCCOPY);
  // The copy may still wait in GDI's batch, and the bits are read directly below.
  GdiFlush();
  // Put back before the result is tested, so that on either way out the bitmap is no longer
  // selected when it is deleted.
  SelectObject(memory.Get(), old);
  if (!copied) return {};
  const auto* source = static_cast<const uint32_t*>(bits);
  pixels.Bits.assign(source, source + static_cast<size_t>(pixels.Width) * pixels.Height);
  // The screen copy gives the fourth byte no dependable value.
  for (uint32_t& pixel : pixels.Bits) pixel &= 0x00FFFFFF;
  return pixels;
}

bool SavePng(const TPixels& aPixels, const std::wstring& aPath) {
  // Declared before the interface pointers, so it is destroyed after them and COM is still running
  // when they are released.
  TComApartment apartment;
  TComPtr<IWICImagingFactory> factory = ImagingFactory();
  if (!factory) return false;
  TComPtr<IWICStream> stream;
  TComPtr<IWICBitmapEncoder> encoder;
  TComPtr<IWICBitmapFrameEncode> frame;
  if (FAILED(factory->CreateStream(stream.Put())) ||
      FAILED(stream->InitializeFromFilename(aPath.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(aPixels.Width), static_cast<UINT>(aPixels.Height))))
    return false;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // SetPixelFormat may replace the wish with the nearest format the encoder supports. The rows are
  // built with three bytes per pixel, so any other format is a failure.
  if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return false;
  // The rows are packed without padding: 5 pixels take 15 bytes. That is why pixel i starts at
  // byte i * 3 across the whole picture.
  const UINT stride = static_cast<UINT>(aPixels.Width) * 3;
  std::vector<BYTE> rows(static_cast<size_t>(stride) * aPixels.Height);
  for (size_t i = 0; i < aPixels.Bits.size(); ++i) {
    rows[i * 3] = aPixels.Bits[i] & 0xFF;
    rows[i * 3 + 1] = (aPixels.Bits[i] >> 8) & 0xFF;
    rows[i * 3 + 2] = (aPixels.Bits[i] >> 16) & 0xFF;
  }
  // The order matters: the pixels first, then the frame's commit, then the encoder's, which
  // completes the file.
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(aPixels.Height), stride, static_cast<UINT>(rows.size()),
                                      rows.data())) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

TPixels LoadPng(const std::wstring& aPath) {
  TComApartment apartment;
  TComPtr<IWICImagingFactory> factory = ImagingFactory();
  if (!factory) return {};
  TComPtr<IWICBitmapDecoder> decoder;
  TComPtr<IWICBitmapFrameDecode> frame;
  TComPtr<IWICFormatConverter> converter;
  UINT width = 0, height = 0;
  // The converter turns whatever pixel format the file has into 32-bit BGR, so its bytes can be
  // copied straight into Bits.
  if (FAILED(factory->CreateDecoderFromFilename(aPath.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.Put())) ||
      FAILED(decoder->GetFrame(0, frame.Put())) || FAILED(factory->CreateFormatConverter(converter.Put())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&width, &height)))
    return {};
  TPixels pixels;
  pixels.Width = static_cast<int>(width);
  pixels.Height = static_cast<int>(height);
  pixels.Bits.resize(static_cast<size_t>(width) * height);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.Bits.size() * 4),
                                   reinterpret_cast<BYTE*>(pixels.Bits.data()))))
    return {};
  for (uint32_t& pixel : pixels.Bits) pixel &= 0x00FFFFFF;
  return pixels;
}

TPixelDifference ComparePixels(const TPixels& a, const TPixels& b, int aChannelTolerance) {
  TPixelDifference difference;
  // Pictures of different size count as wholly different: 10 by 10 against 10 by 12 gives 120 of
  // 120 pixels and the largest distance, 255.
  difference.Total = std::max(a.Width * a.Height, b.Width * b.Height);
  if (a.Width != b.Width || a.Height != b.Height) {
    difference.Differing = difference.Total;
    difference.Largest = 255;
    return difference;
  }
  for (size_t i = 0; i < a.Bits.size(); ++i) {
    const int distance = ChannelDistance(a.Bits[i], b.Bits[i]);
    // Largest also takes in distances within the tolerance. With a tolerance of 3, distances of 2
    // and 5 give a Largest of 5 and one differing pixel.
    difference.Largest = std::max(difference.Largest, distance);
    if (distance > aChannelTolerance) ++difference.Differing;
  }
  return difference;
}

// A client rectangle starts at 0, 0, so its right and bottom are the width and height to add to
// the corner's screen position. The pixels come from the screen, so whatever covers the window is
// captured with it.
TPixels CaptureClientArea(HWND aWindow) {
  RECT client;
  GetClientRect(aWindow, &client);
  POINT corner{0, 0};
  ClientToScreen(aWindow, &corner);
  return CaptureScreen({corner.x, corner.y, corner.x + client.right, corner.y + client.bottom});
}
