#include "shell/app/FrameFiles.h"

#include <QFile>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>

namespace {

// Only plain data lives in this frame: libpng leaves it by longjmp on an error.
bool WritePng(std::FILE* file, const uint8_t* bits, int width, int height, qsizetype stride, int dpmX,
              int dpmY) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (dpmX > 0 || dpmY > 0) {
    png_set_pHYs(png, info, static_cast<png_uint_32>(dpmX), static_cast<png_uint_32>(dpmY),
                 PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  // A pixel of Format_RGB32 is one 0xffRRGGBB word: B, G, R, X in memory here.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
  png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
  for (int y = 0; y < height; ++y) png_write_row(png, bits + stride * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngFile(const QString& path, const QImage& image) {
  const QImage rgb =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) return false;
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (file == nullptr) return false;
  const bool written = WritePng(file, rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(),
                                rgb.dotsPerMeterX(), rgb.dotsPerMeterY());
  // A full disk may show only when the last block goes out.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

int FrameFiles::DefaultWorkers() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 3);  // one core stays with the run itself
}

FrameFiles::FrameFiles(int workers, size_t queued) : limit_(queued) {
  for (int i = 0; i < std::max(workers, 1); ++i) workers_.emplace_back([this] { Work(); });
}

FrameFiles::~FrameFiles() { Finish(); }

void FrameFiles::Add(QString path, QImage frame) {
  std::unique_lock lock(mutex_);
  if (finishing_) {
    lock.unlock();
    WritePngFile(path, frame);
    return;
  }
  tookOne_.wait(lock, [this] { return queue_.size() < limit_; });
  queue_.push_back({std::move(path), std::move(frame)});
  lock.unlock();
  queuedOne_.notify_one();
}

void FrameFiles::Finish() {
  {
    const std::lock_guard lock(mutex_);
    if (finishing_) return;
    finishing_ = true;
  }
  queuedOne_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

void FrameFiles::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queuedOne_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
    if (queue_.empty()) return;  // finishing, and nothing left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    tookOne_.notify_one();
    // As ever, a frame that cannot be written is passed over.
    WritePngFile(job.path, job.frame);
    job = {};  // the frame's memory goes back before the next one is taken
    lock.lock();
  }
}
