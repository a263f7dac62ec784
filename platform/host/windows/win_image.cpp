// BMP pictures (card back and card faces) and JPEG pictures (the background) through the Windows
// Imaging Component.
//
// WIC decodes what it is given as well as it can: it pads a JPEG whose data ends early, and sizes
// a BMP from its header alone. The game must refuse such files rather than show half a picture,
// so every file is checked before WIC sees it: a BMP by bmp_check.h, a JPEG by the count of its
// scans that every host makes (jpeg_scans.h) and a walk over its markers (JpegStructure below).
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
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/bmp_check.h"
#include "platform/host/image.h"
#include "platform/host/jpeg_scans.h"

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
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(bytes, static_cast<DWORD>(data.size())))) {
    return Fail(error, "cannot read " + kind + " from memory");
  }
  if (FAILED(factory->CreateDecoder(container, nullptr, decoder.Out()))) {
    return Fail(error, "no " + kind + " decoder");
  }
  if (FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
      FAILED(decoder->GetFrame(0, frame.Out()))) {
    return Fail(error, "damaged " + kind + " header");
  }
  UINT width = 0;
  UINT height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) {
    return Fail(error, kind + " picture is empty");
  }
  if (width > static_cast<UINT>(kMaxImageSide) || height > static_cast<UINT>(kMaxImageSide) ||
      static_cast<std::int64_t>(width) * height > max_pixels) {
    return Fail(error, kind + " picture too large");
  }

  Image image(static_cast<int>(width), static_cast<int>(height));
  WICPixelFormatGUID format{};
  if (FAILED(frame->GetPixelFormat(&format))) return Fail(error, "damaged " + kind + " file");
  if (format == GUID_WICPixelFormat16bppBGR555 || format == GUID_WICPixelFormat16bppBGR565) {
    if (!CopySixteenBits(frame.Get(), format == GUID_WICPixelFormat16bppBGR565, image)) {
      return Fail(error, "damaged " + kind + " file");
    }
    return image;
  }

  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return Fail(error, "cannot convert the " + kind + " picture");
  }
  const UINT stride = width * 4;
  const auto size = static_cast<UINT>(image.pixels.size() * sizeof(std::uint32_t));
  if (FAILED(converter->CopyPixels(nullptr, stride, size,
                                   reinterpret_cast<BYTE*>(image.pixels.data())))) {
    return Fail(error, "damaged " + kind + " file");
  }
  // The spare byte is whatever the converter left there (alpha, for some pictures); pictures here
  // are opaque.
  for (std::uint32_t& pixel : image.pixels)
    pixel &= 0x00FFFFFFu;
  return image;
}

// ---------------------------------------------------------------------------------------------
// The walk over a JPEG file's markers.

// What the frame header says about one colour component.
struct Component {
  int id = 0;
  int h = 1;  // sampling factors
  int v = 1;
};

// One Huffman table: how many codes of each length 1 to 16.
struct HuffmanTable {
  bool defined = false;
  int shortest = 0;  // the length of its shortest code
};

struct JpegWalk {
  bool frame_seen = false;
  bool sequential = false;   // baseline or extended Huffman coding: every block is in one scan
  bool progressive = false;  // progressive Huffman coding
  int width = 0;
  int height = 0;
  int max_h = 1;
  int max_v = 1;
  std::vector<Component> components;
  HuffmanTable dc[4];
  HuffmanTable ac[4];
  bool scan_seen = false;
};

std::uint16_t Be16(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

bool IsStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

const char* ReadFrame(std::span<const std::uint8_t> segment, std::uint8_t marker, JpegWalk& walk) {
  if (walk.frame_seen) return "JPEG file holds two frames";
  if (segment.size() < 6) return "damaged JPEG frame header";
  walk.frame_seen = true;
  walk.sequential = marker == 0xC0 || marker == 0xC1;
  walk.progressive = marker == 0xC2;
  walk.height = Be16(segment, 1);
  walk.width = Be16(segment, 3);
  const int count = segment[5];
  if (count == 0 || segment.size() < 6 + static_cast<std::size_t>(count) * 3) {
    return "damaged JPEG frame header";
  }
  for (int i = 0; i < count; ++i) {
    const std::size_t at = 6 + static_cast<std::size_t>(i) * 3;
    Component component{segment[at], segment[at + 1] >> 4, segment[at + 1] & 0x0F};
    if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4) {
      return "damaged JPEG frame header";
    }
    walk.max_h = std::max(walk.max_h, component.h);
    walk.max_v = std::max(walk.max_v, component.v);
    walk.components.push_back(component);
  }
  return nullptr;
}

const char* ReadHuffmanTables(std::span<const std::uint8_t> segment, JpegWalk& walk) {
  std::size_t at = 0;
  while (at < segment.size()) {
    if (segment.size() - at < 17) return "damaged JPEG Huffman table";
    const int table_class = segment[at] >> 4;
    const int id = segment[at] & 0x0F;
    if (table_class > 1 || id > 3) return "damaged JPEG Huffman table";
    HuffmanTable table;
    std::size_t symbols = 0;
    for (int length = 1; length <= 16; ++length) {
      const int codes = segment[at + static_cast<std::size_t>(length)];
      if (codes != 0 && table.shortest == 0) table.shortest = length;
      symbols += static_cast<std::size_t>(codes);
    }
    at += 17;
    if (segment.size() - at < symbols) return "damaged JPEG Huffman table";
    at += symbols;
    table.defined = table.shortest != 0;
    (table_class == 0 ? walk.dc : walk.ac)[id] = table;
  }
  return nullptr;
}

// Blocks of 8 x 8 samples of a component that a scan of it alone codes.
std::int64_t BlocksOf(const JpegWalk& walk, const Component& component) {
  const std::int64_t samples_x =
      (static_cast<std::int64_t>(walk.width) * component.h + walk.max_h - 1) / walk.max_h;
  const std::int64_t samples_y =
      (static_cast<std::int64_t>(walk.height) * component.v + walk.max_v - 1) / walk.max_v;
  return ((samples_x + 7) / 8) * ((samples_y + 7) / 8);
}

// The fewest bits of entropy-coded data a scan can have: every block of a sequential scan codes
// its DC difference and at least one AC code, every block of a progressive DC scan its DC
// difference (or one bit when the scan refines it). Progressive AC scans can skip whole bands of
// blocks with one code, so they give no bound (0). -1 when the scan header is damaged.
std::int64_t FewestScanBits(std::span<const std::uint8_t> header, const JpegWalk& walk) {
  if (header.empty()) return -1;
  const std::size_t count = header[0];
  if (count == 0 || count > 4 || header.size() < 1 + count * 2 + 3) return -1;
  const std::uint8_t spectral_start = header[1 + count * 2];
  const std::uint8_t approximation_high = header[1 + count * 2 + 2] >> 4;
  const bool dc_only = walk.progressive && spectral_start == 0;
  if (!walk.sequential && !dc_only) return 0;

  std::int64_t mcus = 0;
  std::int64_t bits_per_mcu = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int id = header[1 + i * 2];
    const int dc_table = header[2 + i * 2] >> 4;
    const int ac_table = header[2 + i * 2] & 0x0F;
    const auto found = std::find_if(walk.components.begin(), walk.components.end(),
                                    [id](const Component& c) { return c.id == id; });
    if (found == walk.components.end() || dc_table > 3 || ac_table > 3) return -1;
    int per_block = 0;
    if (dc_only && approximation_high != 0) {
      per_block = 1;
    } else {
      if (!walk.dc[dc_table].defined) return 0;  // the decoder will refuse the scan itself
      per_block = walk.dc[dc_table].shortest;
      if (walk.sequential) {
        if (!walk.ac[ac_table].defined) return 0;
        per_block += walk.ac[ac_table].shortest;
      }
    }
    if (count == 1) {
      mcus = BlocksOf(walk, *found);
      bits_per_mcu = per_block;
    } else {
      // Interleaved: a minimum coded unit holds h x v blocks of every component.
      mcus = ((walk.width + 8 * walk.max_h - 1) / (8 * walk.max_h)) *
             static_cast<std::int64_t>((walk.height + 8 * walk.max_v - 1) / (8 * walk.max_v));
      bits_per_mcu += static_cast<std::int64_t>(per_block) * found->h * found->v;
    }
  }
  return mcus * bits_per_mcu;
}

// Checks that data is a whole JPEG file: a start marker, segments that fit in the file, one frame
// whose picture is within the limits, scans whose coded data could hold the frame's blocks, and
// the end marker before the file ends. Returns the reason it is not (nullptr when it is).
const char* JpegStructure(std::span<const std::uint8_t> data) {
  if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) return "not a JPEG file";
  JpegWalk walk;
  std::size_t at = 2;
  while (true) {
    if (at >= data.size()) return "truncated JPEG file";
    if (data[at] != 0xFF) return "damaged JPEG file: data between its segments";
    while (at < data.size() && data[at] == 0xFF)
      ++at;  // fill bytes
    if (at >= data.size()) return "truncated JPEG file";
    const std::uint8_t marker = data[at++];
    if (marker == 0xD9) {
      return walk.scan_seen ? nullptr : "JPEG file holds no picture";
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0x00 || marker == 0xD8) return "damaged JPEG file: unexpected marker";
    if (data.size() - at < 2) return "truncated JPEG file";
    const std::size_t length = Be16(data, at);
    if (length < 2) return "damaged JPEG segment length";
    if (data.size() - at < length) return "truncated JPEG file";
    const std::span<const std::uint8_t> segment = data.subspan(at + 2, length - 2);
    at += length;

    if (IsStartOfFrame(marker)) {
      if (const char* why = ReadFrame(segment, marker, walk)) return why;
      if (walk.width == 0 || walk.height == 0) return "JPEG picture is empty";
      if (walk.width > kMaxImageSide || walk.height > kMaxImageSide ||
          static_cast<std::int64_t>(walk.width) * walk.height > kMaxImagePixels) {
        return "JPEG picture too large";
      }
    } else if (marker == 0xC4) {
      if (const char* why = ReadHuffmanTables(segment, walk)) return why;
    } else if (marker == 0xDA) {
      if (!walk.frame_seen) return "damaged JPEG file: a scan before the frame";
      const std::int64_t fewest_bits = FewestScanBits(segment, walk);
      if (fewest_bits < 0) return "damaged JPEG scan header";
      // The coded data runs to the next marker that is neither a stuffed 0xFF nor a restart.
      std::int64_t coded_bytes = 0;
      while (true) {
        if (at >= data.size()) return "truncated JPEG file";
        if (data[at] != 0xFF) {
          ++coded_bytes;
          ++at;
          continue;
        }
        if (at + 1 >= data.size()) return "truncated JPEG file";
        const std::uint8_t next = data[at + 1];
        if (next == 0x00) {
          ++coded_bytes;
          at += 2;
        } else if (next >= 0xD0 && next <= 0xD7) {
          at += 2;
        } else if (next == 0xFF) {
          ++at;  // a fill byte before a marker
        } else {
          break;
        }
      }
      if (coded_bytes * 8 < fewest_bits) return "JPEG data ends before the picture does";
      walk.scan_seen = true;
    }
  }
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
  if (layout->compression == bmp::kBiRle8 || layout->compression == bmp::kBiRle4) {
    // WIC leaves the pixels a run-length stream skips as they were in its buffer; they take the
    // first palette colour, as a picture whose pixels start out as index 0 shows them.
    const std::vector<std::uint8_t> drawn = bmp::RunLengthDrawn(data, *layout);
    const std::uint32_t background = bmp::PaletteColour(data, *layout, 0);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (drawn[i] == 0) image->pixels[i] = background;
    }
  }
  return image;
}

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> data, std::string* error) {
  if (data.empty()) return Fail(error, "empty JPEG file");
  if (HasTooManyJpegScans(data)) return Fail(error, "JPEG file with too many scans");
  if (const char* why = JpegStructure(data)) return Fail(error, why);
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
