// JPEG pictures (the background) decoded and encoded with libjpeg.
//
// libjpeg reports a fatal error by calling error_exit, which must not return; the default one ends
// the process. Here it jumps back to the start of the libjpeg step that failed (Guarded below), and
// warnings take the same way out: libjpeg warns where it patches over damaged or missing data, and
// a picture patched that way is still a damaged file.
//
// setjmp/longjmp skip C++ destructors, so every object with one lives in the frame that calls
// Guarded, and the steps run under it touch only plain data and libjpeg. A lack of memory leaves
// as std::bad_alloc, once back in that frame.

#include "platform/host/image.h"
#include "platform/host/jpeg_scans.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE and size_t without declaring them
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace host {
namespace {

struct ErrorTrap {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the trap
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

ErrorTrap& TrapOf(j_common_ptr info) {
  return *reinterpret_cast<ErrorTrap*>(info->err);
}

[[noreturn]] void LeaveWithError(j_common_ptr info) {
  ErrorTrap& trap = TrapOf(info);
  (*info->err->format_message)(info, trap.message);
  std::longjmp(trap.jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
  if (level < 0) LeaveWithError(info);  // a warning: corrupt or truncated data
}

void InstallTrap(ErrorTrap& trap, jpeg_error_mgr*& err) {
  err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = LeaveWithError;
  trap.manager.emit_message = EmitMessage;
  trap.message[0] = '\0';
}

// Runs step and returns true, or returns false when libjpeg leaves it through the trap. step must
// not create objects with destructors: the jump back would skip them.
template <typename Step>
bool Guarded(ErrorTrap& trap, const Step& step) {
  if (setjmp(trap.jump) != 0) return false;
  step();
  return true;
}

std::string TrapMessage(const ErrorTrap& trap, const char* fallback) {
  // A picture that could not be decoded for want of memory is no damaged file: the lack of memory
  // goes on as what it is.
  if (trap.manager.msg_code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
  return trap.message[0] != '\0' ? std::string(trap.message) : std::string(fallback);
}

std::optional<Image> Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return std::nullopt;
}

struct Decoder {
  jpeg_decompress_struct info;
  ErrorTrap trap;
};

// jpeg_destroy_decompress is safe on a zeroed or half-built object and after any error.
struct DecoderCleanup {
  Decoder* decoder;
  ~DecoderCleanup() { jpeg_destroy_decompress(&decoder->info); }
};

// 0x00RRGGBB in a native word is B, G, R, X in memory on little-endian machines.
constexpr J_COLOR_SPACE kNativeXrgb =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

std::uint32_t Xrgb(unsigned r, unsigned g, unsigned b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

// Reads all rows into pixels (width * height words). CMYK pictures go through cmyk_row (width * 4
// bytes); Adobe writes its CMYK JPEGs with the inks inverted, which the marker tells.
void ReadRows(jpeg_decompress_struct& info, std::uint32_t* pixels, std::uint8_t* cmyk_row) {
  const JDIMENSION width = info.output_width;
  while (info.output_scanline < info.output_height) {
    std::uint32_t* out = pixels + static_cast<std::size_t>(info.output_scanline) * width;
    JSAMPROW row = cmyk_row != nullptr ? cmyk_row : reinterpret_cast<JSAMPLE*>(out);
    if (jpeg_read_scanlines(&info, &row, 1) != 1) {
      info.err->msg_code = JERR_INPUT_EMPTY;
      (*info.err->error_exit)(reinterpret_cast<j_common_ptr>(&info));
    }
    if (cmyk_row != nullptr) {
      const bool inverted = info.saw_Adobe_marker != 0;
      for (JDIMENSION x = 0; x < width; ++x) {
        const std::uint8_t* ink = cmyk_row + static_cast<std::size_t>(x) * 4;
        unsigned c = ink[0], m = ink[1], y = ink[2], k = ink[3];
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          y = 255 - y;
          k = 255 - k;
        }
        out[x] = Xrgb(c * k / 255, m * k / 255, y * k / 255);
      }
    } else {
      for (JDIMENSION x = 0; x < width; ++x)
        out[x] &= 0x00FFFFFFu;
    }
  }
  jpeg_finish_decompress(&info);
}

// Collects the compressed file in a malloc'd buffer that grows as needed. (jpeg_mem_dest leaves
// its caller pointing at a freed buffer when compression fails after the buffer has grown.)
struct Sink {
  jpeg_destination_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the sink
  std::uint8_t* bytes;
  std::size_t capacity;
  std::size_t size;
};

constexpr std::size_t kSinkStartSize = 64 * 1024;

Sink& SinkOf(j_compress_ptr info) {
  return *reinterpret_cast<Sink*>(info->dest);
}

void FailOutOfMemory(j_compress_ptr info) {
  info->err->msg_code = JERR_OUT_OF_MEMORY;
  (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
}

void SinkInit(j_compress_ptr info) {
  Sink& sink = SinkOf(info);
  if (sink.bytes == nullptr) {
    sink.bytes = static_cast<std::uint8_t*>(std::malloc(kSinkStartSize));
    if (sink.bytes == nullptr) FailOutOfMemory(info);
    sink.capacity = kSinkStartSize;
  }
  sink.manager.next_output_byte = sink.bytes;
  sink.manager.free_in_buffer = sink.capacity;
}

boolean SinkGrow(j_compress_ptr info) {
  Sink& sink = SinkOf(info);
  const std::size_t larger = sink.capacity * 2;
  auto* grown = static_cast<std::uint8_t*>(std::realloc(sink.bytes, larger));
  if (grown == nullptr) FailOutOfMemory(info);
  // libjpeg calls this only when the buffer is full.
  sink.bytes = grown;
  sink.manager.next_output_byte = grown + sink.capacity;
  sink.manager.free_in_buffer = larger - sink.capacity;
  sink.capacity = larger;
  return TRUE;
}

void SinkTerm(j_compress_ptr info) {
  Sink& sink = SinkOf(info);
  sink.size = sink.capacity - sink.manager.free_in_buffer;
}

struct Encoder {
  jpeg_compress_struct info;
  ErrorTrap trap;
  Sink sink;
};

struct EncoderCleanup {
  Encoder* encoder;
  ~EncoderCleanup() {
    jpeg_destroy_compress(&encoder->info);
    std::free(encoder->sink.bytes);
  }
};

}  // namespace

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> data, std::string* error) {
  if (data.empty()) return Fail(error, "empty JPEG file");
  if (HasTooManyJpegScans(data)) return Fail(error, "JPEG file with too many scans");

  Decoder decoder{};
  InstallTrap(decoder.trap, decoder.info.err);
  const DecoderCleanup cleanup{&decoder};
  jpeg_decompress_struct& info = decoder.info;

  int header = JPEG_SUSPENDED;
  const bool read = Guarded(decoder.trap, [&] {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    header = jpeg_read_header(&info, TRUE);
  });
  if (!read) return Fail(error, TrapMessage(decoder.trap, "damaged JPEG header"));
  if (header != JPEG_HEADER_OK) return Fail(error, "JPEG file holds no picture");

  const std::int64_t pixel_count =
      static_cast<std::int64_t>(info.image_width) * static_cast<std::int64_t>(info.image_height);
  if (pixel_count <= 0) return Fail(error, "JPEG picture is empty");
  constexpr auto kSide = static_cast<JDIMENSION>(kMaxImageSide);
  if (info.image_width > kSide || info.image_height > kSide || pixel_count > kMaxImagePixels) {
    return Fail(error, "JPEG picture too large");
  }

  bool cmyk = false;
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      info.out_color_space = kNativeXrgb;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      info.out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:
      return Fail(error, "unsupported JPEG colour space");
  }

  const bool started = Guarded(decoder.trap, [&] { jpeg_start_decompress(&info); });
  if (!started) return Fail(error, TrapMessage(decoder.trap, "damaged JPEG file"));
  if (info.output_width != info.image_width || info.output_height != info.image_height ||
      info.output_components != 4) {
    return Fail(error, "unexpected JPEG output layout");
  }

  Image image(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  std::vector<std::uint8_t> cmyk_row(cmyk ? static_cast<std::size_t>(info.output_width) * 4 : 0);
  std::uint32_t* pixels = image.pixels.data();
  std::uint8_t* row = cmyk ? cmyk_row.data() : nullptr;
  const bool decoded = Guarded(decoder.trap, [&] { ReadRows(info, pixels, row); });
  if (!decoded) return Fail(error, TrapMessage(decoder.trap, "damaged JPEG file"));
  return image;
}

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality) {
  if (image.Empty()) return {};
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  if (image.pixels.size() < width * height) return {};

  Encoder encoder{};
  InstallTrap(encoder.trap, encoder.info.err);
  const EncoderCleanup cleanup{&encoder};
  jpeg_compress_struct& info = encoder.info;
  Sink& sink = encoder.sink;
  sink.manager.init_destination = SinkInit;
  sink.manager.empty_output_buffer = SinkGrow;
  sink.manager.term_destination = SinkTerm;

  std::vector<std::uint8_t> rgb(width * 3);
  const int clamped = std::clamp(quality, 1, 100);
  const bool encoded = Guarded(encoder.trap, [&] {
    jpeg_create_compress(&info);
    info.dest = &sink.manager;
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, clamped, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      const std::uint32_t* in = image.pixels.data() + info.next_scanline * width;
      for (std::size_t x = 0; x < width; ++x) {
        rgb[x * 3] = static_cast<std::uint8_t>(in[x] >> 16);
        rgb[x * 3 + 1] = static_cast<std::uint8_t>(in[x] >> 8);
        rgb[x * 3 + 2] = static_cast<std::uint8_t>(in[x]);
      }
      JSAMPROW row = rgb.data();
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
  });
  if (!encoded || sink.bytes == nullptr) return {};
  return std::vector<std::uint8_t>(sink.bytes, sink.bytes + sink.size);
}

}  // namespace host
