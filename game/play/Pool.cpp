#include "game/play/Pool.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/play/NoteObj.h"

namespace game {

void Pool::InitPool(engine::Transform* parent) {
  if (!NotePrefab || !NotePrefab->IsAlive()) {
    engine::Log::Error("Pool: no note template to copy");
    return;
  }
  std::vector<NoteObj*> fresh;
  fresh.reserve(static_cast<std::size_t>(PoolSize));
  for (int i = 0; i < PoolSize; ++i) {
    engine::GameObject* copy = engine::Instantiate(NotePrefab, parent);
    if (!copy) break;
    // Woken once now, while the pool is made, so a note's first turn in play registers nothing
    // and allocates nothing.
    copy->SetActive(true);
    copy->SetActive(false);
    if (auto* note = copy->GetComponent<NoteObj>()) {
      fresh.push_back(note);
    } else {
      engine::Log::Error("Pool: template '" + NotePrefab->name() + "' has no NoteObj");
      engine::Object::Destroy(copy);
      return;
    }
  }
  // Lay the queue out from its front again in a buffer that holds every copy made.
  std::vector<NoteObj*> ring;
  ring.reserve(made_ + fresh.size());
  for (std::size_t i = 0; i < count_; ++i) ring.push_back(At(i));
  for (NoteObj* note : fresh) ring.push_back(note);
  count_ = ring.size();
  made_ += fresh.size();
  ring.resize(std::max(made_, count_));
  ring_ = std::move(ring);
  head_ = 0;
}

NoteObj* Pool::GetPoolObj(engine::Transform* parent) {
  if (count_ == 0 || At(0)->gameObject()->activeSelf()) InitPool(parent);
  for (std::size_t i = 0; i < count_; ++i) {
    NoteObj* note = At(i);
    if (note->gameObject()->activeSelf()) continue;
    RemoveAt(i);
    note->gameObject()->SetActive(true);
    note->OutPoolInit();
    return note;
  }
  return nullptr;
}

void Pool::ReturnPool(NoteObj* note) {
  if (!note || !note->IsAlive()) return;
  note->gameObject()->SetActive(false);
  for (std::size_t i = 0; i < count_; ++i)
    if (At(i) == note) return;
  Push(note);
}

void Pool::Push(NoteObj* note) {
  if (count_ == ring_.size()) {  // a note that this pool did not make: make room (rare)
    std::vector<NoteObj*> ring;
    ring.reserve(count_ + 1);
    for (std::size_t i = 0; i < count_; ++i) ring.push_back(At(i));
    ring.push_back(nullptr);
    ring_ = std::move(ring);
    head_ = 0;
  }
  ring_[(head_ + count_) % ring_.size()] = note;
  ++count_;
}

void Pool::RemoveAt(std::size_t i) {
  if (i == 0) {
    head_ = (head_ + 1) % ring_.size();
  } else {
    for (std::size_t k = i; k + 1 < count_; ++k) ring_[(head_ + k) % ring_.size()] = At(k + 1);
  }
  --count_;
}

}  // namespace game
