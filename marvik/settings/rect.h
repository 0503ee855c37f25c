#pragma once

// A rectangle in pixels as data.ini stores it: left, top, right and bottom edges.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  friend bool operator==(const CRect&, const CRect&) = default;
};

// A width and height in pixels.
struct CSize {
  int cx = 0;
  int cy = 0;

  friend bool operator==(const CSize&, const CSize&) = default;
};
