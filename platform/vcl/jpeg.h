#pragma once
// JPEG pictures: decoded in full when loaded, so that a damaged file fails at the load.

#include "platform/vcl/graphics.h"

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage() = default;

  int Width() const override { return image_.width; }
  int Height() const override { return image_.height; }
  // Throws EFOpenError when the file cannot be read and EJPEG when it is not a whole, valid JPEG
  // picture; the image is unchanged then.
  void LoadFromFile(const AnsiString& file_name);

  const host::Image& Picture() const override { return image_; }

 private:
  host::Image image_;
};
