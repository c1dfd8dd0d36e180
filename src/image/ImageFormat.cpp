// Codec choice by extension key.
#include "image/ImageFormat.h"

#include "image/ExtensionKey.h"

namespace punctara {

ImageFormat ImageFormatOf(const std::string& name) {
  const std::string key = ExtensionKey(name);
  if (key == ".BMP") return ImageFormat::Bmp;
  if (key == ".PNG") return ImageFormat::Png;
  if (key == ".TIF" || key == ".TIFF") return ImageFormat::Tiff;
  return ImageFormat::Jpeg;
}

}  // namespace punctara
