#pragma once
// Compares two frames pixel by pixel, naming the first few pixels that differ.
#include <gtest/gtest.h>

#include <string>

#include "graphics/frame.h"

inline void ExpectFrameEquals(const FrameBuffer& actual, const FrameBuffer& expected, const std::string& what) {
  int wrong = 0;
  for (int i = 0; i < kFrameBytes && wrong < 5; ++i) {
    if (actual.Pixels[i] != expected.Pixels[i]) {
      ++wrong;
      ADD_FAILURE() << what << ": pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ") is "
                    << int{actual.Pixels[i]} << ", expected " << int{expected.Pixels[i]};
    }
  }
}
