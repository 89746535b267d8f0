// The frame files of a run: PNG compression is most of a headless run's time, so the files are
// written on worker threads while the run goes on. The queue is short (a frame is 1.2 MB) and a
// full one makes the caller wait; Finish() writes everything queued and joins the workers, and
// must run before the application object goes, whichever way the run ends.
#pragma once

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Writes the image as an 8-bit RGB PNG (the top byte of Format_RGB32 pixels is not kept), rows
// unfiltered at zlib level 1: about three times faster than trying every row filter, files a tenth
// larger. False when the file could not be written completely.
bool WritePngFile(const QString& path, const QImage& image);

class FrameFiles {
 public:
  // Three workers where the cores allow: on a loaded machine they kept a run 25 % ahead of two.
  explicit FrameFiles(int workers = DefaultWorkers(), size_t queued = 4);
  static int DefaultWorkers();
  ~FrameFiles();
  FrameFiles(const FrameFiles&) = delete;
  FrameFiles& operator=(const FrameFiles&) = delete;

  // Queues the frame for writing, waiting while the queue is full. After Finish() the frame is
  // written at once, on the caller's thread.
  void Add(QString path, QImage frame);
  // Writes what is queued, then ends the workers. Safe to call again.
  void Finish();

 private:
  struct Job {
    QString path;
    QImage frame;
  };
  void Work();

  const size_t limit_;
  std::mutex mutex_;
  std::condition_variable queuedOne_, tookOne_;
  std::deque<Job> queue_;
  bool finishing_ = false;
  std::vector<std::thread> workers_;
};
