#pragma once
// A pool of copies of one note template, handed out and taken back in queue order. Copies are
// made 40 at a time: at the start, and whenever the pool runs dry.
#include <cstddef>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace game {

class NoteObj;

class Pool {
 public:
  /// The template copied; owned by the scene, not by the pool.
  engine::GameObject* NotePrefab = nullptr;
  /// Copies made at a time.
  int PoolSize = 40;

  /// Makes PoolSize inactive copies of the template under `parent` and queues them.
  void InitPool(engine::Transform* parent);
  /// Hands out the first inactive copy in queue order, activated and reset, after making PoolSize
  /// new copies under `parent` when the queue is empty or its front copy is still active. Null
  /// when the template is missing or has no NoteObj.
  NoteObj* GetPoolObj(engine::Transform* parent);
  /// Deactivates the note and queues it at the back; a note already in the queue stays once.
  void ReturnPool(NoteObj* note);

  /// Copies waiting in the queue.
  std::size_t queued() const { return count_; }
  /// Copies made so far.
  std::size_t made() const { return made_; }

 private:
  NoteObj* At(std::size_t i) const { return ring_[(head_ + i) % ring_.size()]; }
  void Push(NoteObj* note);
  void RemoveAt(std::size_t i);

  // NoteQueue: a ring over a buffer as large as the copies made, so queueing never allocates.
  std::vector<NoteObj*> ring_;
  std::size_t head_ = 0, count_ = 0, made_ = 0;
};

}  // namespace game
