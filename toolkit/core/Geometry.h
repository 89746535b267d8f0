// Points, sizes, rectangles and colours of the game screen, in pixels. Rectangles keep the
// desktop toolkit's conventions (a rectangle is its top-left corner and its size; right() and
// bottom() name the last pixel inside, x + width - 1), so code moved onto them reads the same.
#pragma once

#include <algorithm>
#include <cstdint>

namespace core {

struct Point {
  int32_t x = 0, y = 0;
  constexpr Point() = default;
  constexpr Point(int32_t px, int32_t py) : x(px), y(py) {}
  friend constexpr bool operator==(Point, Point) = default;
  friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Point operator-(Point a) { return {-a.x, -a.y}; }
  constexpr Point& operator+=(Point o) {
    x += o.x;
    y += o.y;
    return *this;
  }
};

struct Size {
  int32_t width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(int32_t w, int32_t h) : width(w), height(h) {}
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(int32_t px, int32_t py, int32_t w, int32_t h) : x(px), y(py), width(w), height(h) {}
  constexpr Rect(Point p, Size s) : x(p.x), y(p.y), width(s.width), height(s.height) {}
  constexpr int32_t left() const { return x; }
  constexpr int32_t top() const { return y; }
  constexpr int32_t right() const { return x + width - 1; }
  constexpr int32_t bottom() const { return y + height - 1; }
  constexpr Point topLeft() const { return {x, y}; }
  constexpr Size size() const { return {width, height}; }
  // The middle pixel, rounded towards the top-left as the desktop toolkit rounds it.
  constexpr Point center() const {
    return {int32_t((int64_t(x) + right()) / 2), int32_t((int64_t(y) + bottom()) / 2)};
  }
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  constexpr bool contains(Point p) const {
    return !isEmpty() && p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  // All of `r` lies inside (an empty `r` lies nowhere).
  constexpr bool contains(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && r.x >= x && r.y >= y && r.x + r.width <= x + width &&
           r.y + r.height <= y + height;
  }
  constexpr Rect translated(int32_t dx, int32_t dy) const { return {x + dx, y + dy, width, height}; }
  // The common part; an empty rectangle when there is none.
  constexpr Rect intersected(const Rect& o) const {
    if (isEmpty() || o.isEmpty()) return {};
    const int32_t l = std::max(x, o.x), t = std::max(y, o.y);
    const int32_t r = std::min(x + width, o.x + o.width), b = std::min(y + height, o.y + o.height);
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  constexpr bool intersects(const Rect& o) const { return !intersected(o).isEmpty(); }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A colour as the platform bitmaps hold it: 0x00RRGGBB.
struct Color {
  uint32_t rgb = 0;
  constexpr Color() = default;
  constexpr explicit Color(uint32_t value) : rgb(value & 0xFFFFFFu) {}
  constexpr Color(int r, int g, int b)
      : rgb((uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF)) {}
  constexpr int red() const { return int((rgb >> 16) & 0xFF); }
  constexpr int green() const { return int((rgb >> 8) & 0xFF); }
  constexpr int blue() const { return int(rgb & 0xFF); }
  friend constexpr bool operator==(Color, Color) = default;
};

}  // namespace core
