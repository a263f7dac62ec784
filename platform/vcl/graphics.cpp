#include "platform/vcl/graphics.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win/gdi.h"

namespace {

// A BMP file as it was read, and the picture decoded from it. The bitmaps that loaded these bytes
// share it; it lives as long as one of them holds it.
struct DecodedFile {
  std::vector<std::uint8_t> bytes;
  host::Image picture;
};

// The decoded files that some bitmap still holds.
std::vector<std::weak_ptr<DecodedFile>>& LiveFiles() {
  static std::vector<std::weak_ptr<DecodedFile>> files;
  return files;
}

// Reads the whole BMP file and compares its bytes, chunk by chunk as they come, with those of
// the files that bitmaps hold decoded. Returns the decoded file it equals; otherwise nothing, with
// the file's bytes in *bytes. Only what differs is ever held twice.
std::shared_ptr<DecodedFile> ReadBmpFile(const AnsiString& file_name,
                                         std::vector<std::uint8_t>* bytes) {
  std::vector<std::shared_ptr<DecodedFile>> alike;
  auto& live = LiveFiles();
  std::erase_if(live, [](const std::weak_ptr<DecodedFile>& file) { return file.expired(); });
  for (const auto& file : live) {
    if (auto held = file.lock()) alike.push_back(std::move(held));
  }

  const HFILE file = _lopen(file_name.c_str(), OF_READ);
  if (file == HFILE_ERROR) throw EFOpenError("Cannot open file \"" + file_name + "\".");
  std::size_t read = 0;
  bool copying = alike.empty();
  std::uint8_t chunk[65536];
  for (;;) {
    const UINT got = _lread(file, chunk, sizeof chunk);
    if (got == static_cast<UINT>(HFILE_ERROR) || read + got > kLargestBmpFile) {
      _lclose(file);
      throw EFOpenError("Cannot read file \"" + file_name + "\".");
    }
    if (got == 0) break;
    if (!copying) {
      // The bytes read so far are those of every file still alike.
      const std::shared_ptr<DecodedFile> before = alike.front();
      std::erase_if(alike, [&](const std::shared_ptr<DecodedFile>& other) {
        return other->bytes.size() < read + got ||
               std::memcmp(other->bytes.data() + read, chunk, got) != 0;
      });
      if (alike.empty()) {
        copying = true;
        bytes->assign(before->bytes.begin(),
                      before->bytes.begin() + static_cast<std::ptrdiff_t>(read));
      }
    }
    if (copying) bytes->insert(bytes->end(), chunk, chunk + got);
    read += got;
  }
  _lclose(file);
  if (copying) return nullptr;
  for (const auto& other : alike) {
    if (other->bytes.size() == read) return other;
  }
  // A shorter file that begins like the others.
  bytes->assign(alike.front()->bytes.begin(),
                alike.front()->bytes.begin() + static_cast<std::ptrdiff_t>(read));
  return nullptr;
}

}  // namespace

std::vector<std::uint8_t> ReadPictureFile(const AnsiString& file_name, std::size_t largest) {
  const HFILE file = _lopen(file_name.c_str(), OF_READ);
  if (file == HFILE_ERROR) throw EFOpenError("Cannot open file \"" + file_name + "\".");
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const UINT got = _lread(file, chunk, sizeof chunk);
    if (got == static_cast<UINT>(HFILE_ERROR) || bytes.size() + got > largest) {
      _lclose(file);
      throw EFOpenError("Cannot read file \"" + file_name + "\".");
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  _lclose(file);
  return bytes;
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  canvas_.reset();
  win::DeleteDeviceContext(dc_);
}

void TBitmap::OwnPicture() {
  if (shared_ == nullptr) return;
  if (shared_.use_count() == 1) {
    // No other bitmap holds these pixels: they become this one's without a copy. (A decoded file
    // that no bitmap holds is never looked up again.)
    image_ = std::move(const_cast<host::Image&>(*shared_));
  } else {
    image_ = *shared_;
  }
  shared_.reset();
}

void TBitmap::PrepareForDrawing(void* bitmap) {
  static_cast<TBitmap*>(bitmap)->OwnPicture();
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  if (static_cast<std::int64_t>(width) * height > host::kMaxImagePixels) {
    throw EInvalidGraphic("Bitmap too large.");
  }
  OwnPicture();
  host::Image resized(width, height, 0xFFFFFF);
  const int keep_w = std::min(width, image_.width);
  const int keep_h = std::min(height, image_.height);
  for (int y = 0; keep_w > 0 && y < keep_h; ++y) {
    std::copy_n(image_.pixels.data() + static_cast<std::size_t>(y) * image_.width, keep_w,
                resized.pixels.data() + static_cast<std::size_t>(y) * width);
  }
  // The device context stays bound to image_, so the pixels move into it rather than replace it.
  image_.width = resized.width;
  image_.height = resized.height;
  image_.pixels = std::move(resized.pixels);
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) {
    dc_ = win::CreateDeviceContext(&image_);
    // Whatever uses the canvas finds this bitmap's own pixels behind it.
    dc_->prepare = &TBitmap::PrepareForDrawing;
    dc_->owner = this;
    canvas_ = std::make_unique<TCanvas>();
    canvas_->SetHandle(dc_);
  }
  return canvas_.get();
}

void TBitmap::LoadFromFile(const AnsiString& file_name) {
  // The file is read every time, and its bytes decide whether a decoded picture can be shared.
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<DecodedFile> decoded = ReadBmpFile(file_name, &bytes);
  if (decoded == nullptr) {
    std::string reason;
    std::optional<host::Image> picture = host::DecodeBmp(bytes, &reason);
    if (!picture)
      throw EInvalidGraphic("Bitmap image is not valid: " + file_name + " (" + reason + ")");
    bytes.shrink_to_fit();
    decoded = std::make_shared<DecodedFile>(DecodedFile{std::move(bytes), std::move(*picture)});
    LiveFiles().push_back(decoded);
  }
  shared_ = std::shared_ptr<const host::Image>(decoded, &decoded->picture);
  image_ = host::Image();
}

void TBitmap::Assign(const TGraphic* source) {
  if (source == this) return;
  if (source == nullptr) {
    SetSize(0, 0);
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source);
      bitmap != nullptr && bitmap->shared_ != nullptr) {
    shared_ = bitmap->shared_;
    image_ = host::Image();
    return;
  }
  const host::Image& picture = source->Picture();
  shared_.reset();
  image_.width = picture.width;
  image_.height = picture.height;
  image_.pixels = picture.pixels;
}
