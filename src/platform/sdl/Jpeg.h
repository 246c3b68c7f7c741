#pragma once
// JPEG pictures decoded through libjpeg itself, which, unlike the loader in SDL_image, says
// when a picture's data ends before its last row instead of filling the rest with grey.

#include <optional>
#include <string>
#include <string_view>

#include "photo/Photo.h"

namespace platform::sdl {

/// `jpeg` decoded into RGBA of the `width` x `height` pixels its header declares (checked
/// beforehand against the picture limits); nothing, with the reason in `problem`, when it does
/// not decode, declares another size, or ends before its last row.
std::optional<photo::Pixels> decodeJpeg(std::string_view jpeg, unsigned width, unsigned height,
                                        std::string& problem);

}  // namespace platform::sdl
