// Which codec a file name's extension picks for Open image and Save image.
#pragma once

#include <string>

namespace punctara {

enum class ImageFormat { Bmp, Jpeg, Png, Tiff };

// ".bmp", ".png", ".tif" and ".tiff" in any case pick their own format; every
// other name, no extension included, is JPEG. The content is not looked at.
ImageFormat ImageFormatOf(const std::string& name);

}  // namespace punctara
