#include "engine/core/MainThreadQueue.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
struct Queue {
  std::mutex lock;
  std::vector<MainThreadQueue::Action> pending;
  std::vector<MainThreadQueue::Action> running;  // swapped with pending, so both keep their capacity
  bool draining = false;  // main thread only
};
Queue& Q() {
  static Queue queue;
  return queue;
}
}  // namespace

void MainThreadQueue::Post(Action action) {
  std::lock_guard guard(Q().lock);
  Q().pending.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
  Queue& q = Q();
  if (q.draining) return;  // an action that drains again would run the list being walked
  q.draining = true;
  {
    std::lock_guard guard(q.lock);
    q.running.swap(q.pending);
  }
  for (Action& action : q.running)
    if (action) action();
  q.running.clear();
  q.draining = false;
}

std::size_t MainThreadQueue::PendingCount() {
  std::lock_guard guard(Q().lock);
  return Q().pending.size();
}

void MainThreadQueue::Clear() {
  std::vector<Action> dropped;
  {
    std::lock_guard guard(Q().lock);
    dropped.swap(Q().pending);
  }
}

}  // namespace engine
