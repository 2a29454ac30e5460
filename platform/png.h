// Pictures as PNG files: 4-bit indexed colour with the sixteen text colours as the
// palette. The encoding is fixed, so the same picture always gives the same bytes and
// two pictures can be compared as files.
#pragma once

#include <string>

#include "platform/raster.h"

std::string EncodePng(const Picture& picture);

// Writes the picture to path; false with a reason in error when it cannot.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
