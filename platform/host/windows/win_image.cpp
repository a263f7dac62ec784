// BMP pictures (card back and card faces) and JPEG pictures (the background) through the Windows
// Imaging Component.
//
// WIC decodes what it is given as well as it can: it pads a JPEG whose data ends early, and sizes
// a BMP from its header alone. The game must refuse such files rather than show half a picture,
// so every file is checked before WIC sees it: a BMP by bmp_check.h, a JPEG by jpeg_check.h (the
// count of its scans that every host makes and a walk over its markers).
// Then the decoder of the file's own format (never one guessed from the bytes, so a JPEG named
// .bmp stays refused) reads the frame, whose size is checked against the limits before any pixel
// is decoded, and a format converter delivers 32-bit BGR, which in memory is the 0x00RRGGBB word
// of host::Image.

#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <ocidl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/bmp_check.h"
#include "platform/host/image.h"
#include "platform/host/jpeg_check.h"

namespace host {
namespace {

// A COM interface pointer released when it goes out of scope.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  void Reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }
  // For the functions that hand out a new reference.
  T** Out() {
    Reset();
    return &pointer_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

std::optional<Image> Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return std::nullopt;
}

// COM is started once on every thread that handles pictures and left running for the thread's
// life. The multithreaded apartment needs no hidden window, so pictures decode where there is no
// display too (the asset generator, tests); a thread that already runs COM in a single-threaded
// apartment uses that one all the same.
bool ComReady() {
  thread_local const HRESULT started =
      CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE);
  return SUCCEEDED(started) || started == RPC_E_CHANGED_MODE;
}

bool MakeFactory(ComRef<IWICImagingFactory>& factory) {
  return ComReady() &&
         SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, factory.OutVoid()));
}

std::uint32_t Xrgb(unsigned r, unsigned g, unsigned b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

// A channel of `bits` bits widened to eight, its largest value becoming 255 (the way the Linux
// decoder widens them, so both give the same colours).
unsigned Widen(unsigned value, unsigned bits) {
  return value * 255u / ((1u << bits) - 1u);
}

// 16-bit pixels are widened here rather than by WIC's converter, which repeats the top bits of a
// channel in its low bits and so gives colours one step off those of the Linux decoder.
bool CopySixteenBits(IWICBitmapFrameDecode* frame, bool green_six, Image& image) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto stride = static_cast<UINT>((width * 2 + 3) / 4 * 4);
  std::vector<BYTE> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height));
  if (FAILED(frame->CopyPixels(nullptr, stride, static_cast<UINT>(rows.size()), rows.data()))) {
    return false;
  }
  for (int y = 0; y < image.height; ++y) {
    const BYTE* row = rows.data() + static_cast<std::size_t>(y) * stride;
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned pixel = row[x * 2] | (row[x * 2 + 1] << 8u);
      image.At(static_cast<int>(x), y) =
          green_six
              ? Xrgb(Widen(pixel >> 11u, 5), Widen((pixel >> 5u) & 63u, 6), Widen(pixel & 31u, 5))
              : Xrgb(Widen((pixel >> 10u) & 31u, 5), Widen((pixel >> 5u) & 31u, 5),
                     Widen(pixel & 31u, 5));
    }
  }
  return true;
}

// Whether a call of the Windows Imaging Component failed. One that failed for want of memory goes
// on as std::bad_alloc: the file is not to blame.
bool Failed(HRESULT result) {
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
  return FAILED(result);
}

// Decodes data with the decoder of the given container format. The frame may hold at most
// max_pixels pixels; `kind` names the format in the reasons.
std::optional<Image> DecodeWith(const GUID& container, std::span<const std::uint8_t> data,
                                std::int64_t max_pixels, const std::string& kind,
                                std::string* error) {
  if (data.size() > static_cast<std::size_t>(MAXDWORD))
    return Fail(error, kind + " file too large");
  ComRef<IWICImagingFactory> factory;
  if (!MakeFactory(factory)) return Fail(error, "the Windows Imaging Component is not available");
  ComRef<IWICStream> stream;
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
  // WIC only reads the bytes; its signature asks for a writable buffer all the same.
  BYTE* bytes = const_cast<BYTE*>(data.data());
  if (Failed(factory->CreateStream(stream.Out())) ||
      Failed(stream->InitializeFromMemory(bytes, static_cast<DWORD>(data.size())))) {
    return Fail(error, "cannot read " + kind + " from memory");
  }
  if (Failed(factory->CreateDecoder(container, nullptr, decoder.Out()))) {
    return Fail(error, "no " + kind + " decoder");
  }
  if (Failed(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
      Failed(decoder->GetFrame(0, frame.Out()))) {
    return Fail(error, "damaged " + kind + " header");
  }
  UINT width = 0;
  UINT height = 0;
  if (Failed(frame->GetSize(&width, &height)) || width == 0 || height == 0) {
    return Fail(error, kind + " picture is empty");
  }
  if (width > static_cast<UINT>(kMaxImageSide) || height > static_cast<UINT>(kMaxImageSide) ||
      static_cast<std::int64_t>(width) * height > max_pixels) {
    return Fail(error, kind + " picture too large");
  }

  Image image(static_cast<int>(width), static_cast<int>(height));
  WICPixelFormatGUID format{};
  if (Failed(frame->GetPixelFormat(&format))) return Fail(error, "damaged " + kind + " file");
  if (format == GUID_WICPixelFormat16bppBGR555 || format == GUID_WICPixelFormat16bppBGR565) {
    if (!CopySixteenBits(frame.Get(), format == GUID_WICPixelFormat16bppBGR565, image)) {
      return Fail(error, "damaged " + kind + " file");
    }
    return image;
  }

  ComRef<IWICFormatConverter> converter;
  if (Failed(factory->CreateFormatConverter(converter.Out())) ||
      Failed(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return Fail(error, "cannot convert the " + kind + " picture");
  }
  const UINT stride = width * 4;
  const auto size = static_cast<UINT>(image.pixels.size() * sizeof(std::uint32_t));
  if (Failed(converter->CopyPixels(nullptr, stride, size,
                                   reinterpret_cast<BYTE*>(image.pixels.data())))) {
    return Fail(error, "damaged " + kind + " file");
  }
  // The spare byte is whatever the converter left there (alpha, for some pictures); pictures here
  // are opaque.
  for (std::uint32_t& pixel : image.pixels)
    pixel &= 0x00FFFFFFu;
  return image;
}

}  // namespace

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> data, std::string* error) {
  const char* reason = nullptr;
  const std::optional<bmp::Layout> layout = bmp::CheckHeaders(data, &reason);
  if (!layout) return Fail(error, reason);
  if (!bmp::PaletteIndicesFit(data, *layout)) return Fail(error, "BMP pixel outside its palette");
  std::optional<Image> image =
      DecodeWith(GUID_ContainerFormatBmp, data, kMaxBmpPixels, "BMP", error);
  if (!image) return image;
  if (image->width != layout->width || image->height != layout->height) {
    return Fail(error, "BMP decoded to an unexpected size");
  }
  // WIC leaves the pixels a run-length stream skips as they were in its buffer.
  bmp::PaintSkippedPixels(data, *layout, image->pixels);
  return image;
}

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> data, std::string* error) {
  if (const char* why = JpegFault(data)) return Fail(error, why);
  return DecodeWith(GUID_ContainerFormatJpeg, data, kMaxImagePixels, "JPEG", error);
}

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality) {
  if (image.Empty()) return {};
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  if (image.pixels.size() < width * height) return {};
  // WIC takes the rows as 24-bit BGR, rows padded to four bytes.
  const std::size_t stride = (width * 3 + 3) / 4 * 4;
  if (stride * height > static_cast<std::size_t>(MAXDWORD / 2)) return {};
  std::vector<BYTE> rows(stride * height);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint32_t* in = image.pixels.data() + y * width;
    BYTE* out = rows.data() + y * stride;
    for (std::size_t x = 0; x < width; ++x) {
      out[x * 3] = static_cast<BYTE>(in[x]);
      out[x * 3 + 1] = static_cast<BYTE>(in[x] >> 8);
      out[x * 3 + 2] = static_cast<BYTE>(in[x] >> 16);
    }
  }

  ComRef<IWICImagingFactory> factory;
  if (!MakeFactory(factory)) return {};
  ComRef<IStream> stream;
  ComRef<IWICBitmapEncoder> encoder;
  ComRef<IWICBitmapFrameEncode> frame;
  ComRef<IPropertyBag2> options;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Out(), options.Out()))) {
    return {};
  }
  PROPBAG2 option{};
  option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  value.fltVal = static_cast<float>(std::clamp(quality, 1, 100)) / 100.0f;
  if (FAILED(options->Write(1, &option, &value)) || FAILED(frame->Initialize(options.Get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return {};
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR ||
      FAILED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(stride),
                                static_cast<UINT>(rows.size()), rows.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return {};
  }

  STATSTG stat{};
  LARGE_INTEGER start{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
      stat.cbSize.QuadPart > static_cast<ULONGLONG>(MAXDWORD) ||
      FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
    return {};
  }
  std::vector<std::uint8_t> file(static_cast<std::size_t>(stat.cbSize.QuadPart));
  ULONG read = 0;
  if (FAILED(stream->Read(file.data(), static_cast<ULONG>(file.size()), &read)) ||
      read != file.size()) {
    return {};
  }
  return file;
}

}  // namespace host
