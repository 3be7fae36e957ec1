#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TriggerListener.h"

namespace engine {
namespace {

using Id = ObjectSlots::Id;

/// A collider taking part in this step.
struct Entry {
  Collider2D* collider = nullptr;
  Id id;
  const Object* body = nullptr;  // its Rigidbody2D, or its object when it has none
  Bounds2D box;
};

/// Two overlapping colliders, the one with the lower slot first.
struct Pair {
  Collider2D* a = nullptr;
  Collider2D* b = nullptr;
  Id idA, idB;
};

bool KeyLess(const Pair& x, const Pair& y) {
  return std::tie(x.idA.index, x.idA.generation, x.idB.index, x.idB.generation) <
         std::tie(y.idA.index, y.idA.generation, y.idB.index, y.idB.generation);
}

/// One notification waiting to be sent to the listeners on `self`'s object.
struct Event {
  Collider2D* self = nullptr;  // null once `self` has been freed
  Collider2D* other = nullptr;
  bool enter = false;
};

struct State {
  std::vector<Collider2D*> colliders;
  std::vector<Entry> entries;
  std::vector<Pair> current;
  std::vector<Pair> next;
  std::vector<Event> events;
  bool stepping = false;
  bool dispatching = false;
  bool overflowReported = false;

  State() {
    current.reserve(Physics2D::kMaxOverlaps);
    next.reserve(Physics2D::kMaxOverlaps);
    events.reserve(Physics2D::kMaxOverlaps * 4);
  }
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void Physics2D::ResetClassState() {
  State& s = S();
  // Colliders still registered are freed by the engine reset; they unregister themselves.
  s.current.clear();
  s.next.clear();
  s.events.clear();
  s.stepping = s.dispatching = s.overflowReported = false;
}

void Physics2D::InstallFrameSystem() { Engine::AddSystem(FramePhase::FixedStep, [] { Physics2D::Step(); }); }

namespace {

void Queue(Collider2D* self, Collider2D* other, bool enter) { S().events.push_back({self, other, enter}); }

void Deliver(const Event& event) {
  if (event.self == nullptr) return;
  const Weak<GameObject> object = event.self->gameObject();
  // A listener may add or destroy components as it runs: go by index and re-check each time.
  for (int i = 0; object && i < object->componentCount(); ++i) {
    Component* component = object->GetComponentAt(i);
    if (!component->IsAlive()) continue;
    auto* listener = dynamic_cast<TriggerListener*>(component);
    if (listener == nullptr) continue;
    if (event.enter) {
      listener->OnTriggerEnter2D(event.other);
    } else {
      listener->OnTriggerExit2D(event.other);
    }
  }
}

/// Sends every queued event, including those queued by the listeners themselves.
void Dispatch() {
  State& s = S();
  if (s.dispatching) return;
  s.dispatching = true;
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    const Event event = s.events[i];  // a copy: listeners may queue more
    Deliver(event);
  }
  s.events.clear();
  s.dispatching = false;
}

}  // namespace

void Physics2D::Register(Collider2D* collider) {
  State& s = S();
  collider->registryIndex_ = static_cast<int>(s.colliders.size());
  s.colliders.push_back(collider);
}

void Physics2D::Unregister(Collider2D* collider) {
  State& s = S();
  const int index = collider->registryIndex_;
  if (index >= 0 && static_cast<std::size_t>(index) < s.colliders.size() &&
      s.colliders[static_cast<std::size_t>(index)] == collider) {
    s.colliders[static_cast<std::size_t>(index)] = s.colliders.back();
    s.colliders[static_cast<std::size_t>(index)]->registryIndex_ = index;
    s.colliders.pop_back();
  }
  collider->registryIndex_ = -1;
  std::erase_if(s.current, [collider](const Pair& p) { return p.a == collider || p.b == collider; });
  // Nothing may reach a freed collider, as the one notified or as the other side.
  for (Event& e : s.events) {
    if (e.self == collider) e.self = nullptr;
    if (e.other == collider) e.other = nullptr;
  }
}

void Physics2D::EndOverlaps(Collider2D* collider) {
  State& s = S();
  const std::size_t before = s.events.size();
  std::erase_if(s.current, [collider](const Pair& p) {
    if (p.a != collider && p.b != collider) return false;
    Queue(p.a, p.b, false);
    Queue(p.b, p.a, false);
    return true;
  });
  if (s.events.size() != before && !s.stepping) Dispatch();
}

void Physics2D::Step() {
  State& s = S();
  if (s.stepping) return;
  s.stepping = true;

  s.entries.clear();
  for (Collider2D* c : s.colliders) {
    if (!c->isActiveAndEnabled()) continue;
    const Rigidbody2D* body = c->attachedRigidbody();
    s.entries.push_back({c, c->slotId(), body ? static_cast<const Object*>(body) : c->gameObject(), c->WorldBounds()});
  }

  s.next.clear();
  for (std::size_t i = 0; i < s.entries.size(); ++i) {
    const Entry& x = s.entries[i];
    for (std::size_t j = i + 1; j < s.entries.size(); ++j) {
      const Entry& y = s.entries[j];
      if (x.body == y.body || !(x.collider->isTrigger || y.collider->isTrigger) || !x.box.Overlaps(y.box)) continue;
      if (s.next.size() == kMaxOverlaps) {
        if (!s.overflowReported) Log::Warning("Physics2D: more than 1024 overlapping pairs; the rest are ignored");
        s.overflowReported = true;
        continue;
      }
      const bool xFirst = std::tie(x.id.index, x.id.generation) < std::tie(y.id.index, y.id.generation);
      const Entry& a = xFirst ? x : y;
      const Entry& b = xFirst ? y : x;
      s.next.push_back({a.collider, b.collider, a.id, b.id});
    }
  }
  std::sort(s.next.begin(), s.next.end(), KeyLess);

  // Both lists are sorted by key: what only the old one has ended, what only the new one has began.
  auto ended = [&](const std::vector<Pair>& from, const std::vector<Pair>& without, bool enter) {
    std::size_t k = 0;
    for (const Pair& p : from) {
      while (k < without.size() && KeyLess(without[k], p)) ++k;
      if (k < without.size() && !KeyLess(p, without[k])) continue;
      Queue(p.a, p.b, enter);
      Queue(p.b, p.a, enter);
    }
  };
  ended(s.current, s.next, false);
  ended(s.next, s.current, true);
  s.current.swap(s.next);
  s.stepping = false;
  Dispatch();
}

bool Physics2D::IsTouching(const Collider2D* a, const Collider2D* b) {
  return std::any_of(S().current.begin(), S().current.end(),
                     [&](const Pair& p) { return (p.a == a && p.b == b) || (p.a == b && p.b == a); });
}

std::size_t Physics2D::overlapCount() { return S().current.size(); }

std::size_t Physics2D::colliderCount() { return S().colliders.size(); }

}  // namespace engine
