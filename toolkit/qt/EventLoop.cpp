// The desktop's event loop: Qt's, with one precise single-shot timer as the scheduler's wake-up,
// so an idle window sleeps until the next due timer.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "toolkit/EventLoop.h"
#include "platform/win.h"

namespace forms {
namespace {

class QtEventLoop final : public EventLoop {
 public:
  void HandlePending() override {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  int Run(DWORD untilMs, const std::function<void()>& due, const std::function<void()>& entered) override {
    if (QCoreApplication::instance() == nullptr) return 0;
    QTimer pump;
    pump.setTimerType(Qt::PreciseTimer);
    pump.setSingleShot(true);
    QObject::connect(&pump, &QTimer::timeout, [&due] { due(); });
    QTimer limit;
    if (untilMs != 0) {
      limit.setTimerType(Qt::PreciseTimer);
      limit.setSingleShot(true);
      QObject::connect(&limit, &QTimer::timeout, [untilMs, &limit] {
        const int32_t left = static_cast<int32_t>(untilMs - timeGetTime());
        if (left <= 0) {
          QCoreApplication::exit(0);
        } else {
          limit.start(left);
        }
      });
      limit.start(std::max<int32_t>(0, static_cast<int32_t>(untilMs - timeGetTime())));
    }
    // The outer run's wake-up comes back however this one ends.
    struct Innermost {
      QTimer*& slot;
      QTimer* outer;
      ~Innermost() { slot = outer; }
    } innermost{pump_, std::exchange(pump_, &pump)};
    entered();
    return QCoreApplication::exec();
  }

  void WakeIn(std::optional<int32_t> ms) override {
    if (pump_ == nullptr) return;
    if (!ms) {
      pump_->stop();
      return;
    }
    pump_->start(std::max<int32_t>(0, *ms));
  }

  bool Running() const override { return pump_ != nullptr; }

 private:
  QTimer* pump_ = nullptr;  // the innermost run's wake-up
};

QtEventLoop& Instance() {
  static QtEventLoop loop;
  return loop;
}
[[maybe_unused]] const bool installedAsDefault = (SetDefaultEventLoop(&Instance()), true);

}  // namespace
}  // namespace forms
