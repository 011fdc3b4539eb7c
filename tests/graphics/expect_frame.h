#pragma once
// Compares two frames pixel by pixel, naming the first few pixels that differ.
#include <gtest/gtest.h>

#include <string>

#include "graphics/frame.h"
#include "platform/chips/vga.h"

inline void ExpectFrameEquals(const FrameBuffer& actual, const FrameBuffer& expected, const std::string& what) {
  int wrong = 0;
  for (int i = 0; i < kMode13hFrameBytes && wrong < 5; ++i) {
    if (actual.Pixels[i] != expected.Pixels[i]) {
      ++wrong;
      ADD_FAILURE() << what << ": pixel (" << i % kMode13hWidth << ", " << i / kMode13hWidth << ") is "
                    << int{actual.Pixels[i]} << ", expected " << int{expected.Pixels[i]};
    }
  }
}
