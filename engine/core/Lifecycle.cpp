/*
 * Turns changes in a component's state into hook calls, runs the per-frame hooks and carries out
 * destruction in two stages. Refresh puts enabled components in behaviours_, which the Run methods
 * walk through by index. Removal leaves a null hole there, so hooks may disable or destroy
 * components in mid-walk, and Compact closes the holes between walks. RequestDestroy marks objects
 * dead and queues them; ProcessDestroyed later delivers the final hooks and frees them.
 */
#include "engine/core/Lifecycle.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {

// Compares the wanted state with what the component was last told, so a repeated call with nothing
// changed delivers nothing. Awake comes before the first OnEnable, even for a disabled component
// on an active object.
void Lifecycle::Refresh(Component* c) {
  if (!c->IsAlive()) return;
  GameObject* object = c->gameObject_;
  if (!c->awoken_ && object->activeInHierarchy()) {
    // The flag is set before the hook, so a Refresh triggered from inside Awake cannot run it
    // twice.
    c->awoken_ = true;
    c->Awake();
    if (!c->IsAlive()) return;
  }
  // Read only after Awake, which may itself have changed the enabled or active state.
  const bool wanted = c->enabled_ && object->activeInHierarchy();
  if (wanted && !c->enableNotified_) {
    c->enableNotified_ = true;
    AddBehaviour(c);
    // Start is owed once in a component's life, and startQueued_ stops quick off-and-on toggling
    // from queuing it twice.
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      pendingStart_.emplace_back(c);
    }
    c->OnEnable();
  } else if (!wanted && c->enableNotified_) {
    c->enableNotified_ = false;
    // Leaves the list before OnDisable runs, so a walk in progress no longer reaches this
    // component.
    RemoveBehaviour(c);
    Routines::StopAll(c);
    c->OnDisable();
  }
}

void Lifecycle::RefreshTree(GameObject* object) {
  if (!object->IsAlive()) return;
  // Indexes, not iterators: hooks may add components or children while this walks.
  for (std::size_t i = 0; i < object->components_.size(); ++i) Refresh(object->components_[i].get());
  for (std::size_t i = 0; i < object->transform_.children_.size(); ++i)
    RefreshTree(object->transform_.children_[i]->gameObject_);
}

void Lifecycle::AddBehaviour(Component* c) {
  c->behaviourIndex_ = static_cast<int>(behaviours_.size());
  behaviours_.push_back(c);
}

// Writes a hole instead of erasing, because erasing would shift later entries under a running walk
// and make their stored indexes wrong. An index of -1 means not listed, which makes a second call
// harmless.
void Lifecycle::RemoveBehaviour(Component* c) {
  if (c->behaviourIndex_ < 0) return;
  behaviours_[static_cast<std::size_t>(c->behaviourIndex_)] = nullptr;
  c->behaviourIndex_ = -1;
  ++holes_;
}

// Closes holes while keeping the order: [A, null, C] becomes [A, C] and C's index goes from 2 to
// 1. It does nothing during a walk, where moving entries would make the walk skip some.
void Lifecycle::Compact() {
  if (holes_ == 0 || walking_ > 0) return;
  std::size_t out = 0;
  for (Component* c : behaviours_) {
    if (!c) continue;
    c->behaviourIndex_ = static_cast<int>(out);
    // The write position never passes the read position, so no unread entry is overwritten.
    behaviours_[out++] = c;
  }
  behaviours_.resize(out);
  holes_ = 0;
}

void Lifecycle::RunPendingStarts() {
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {  // Start may enable more components
    Component* c = pendingStart_[i].Get();
    // The queue holds Weak handles, so a component destroyed before its Start reads as null here.
    if (!c) continue;
    // Cleared before the check below; otherwise a component skipped as disabled could never be
    // queued again.
    c->startQueued_ = false;
    if (c->started_ || !c->enableNotified_) continue;  // disabled meanwhile: queued again on OnEnable
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

namespace {
// Walks the list as it was when the walk began; entries removed meanwhile read as null, and
// components enabled meanwhile wait for the next frame.
template <class Hook>
void Walk(std::vector<Component*>& list, int& walking, Hook hook) {
  // A counter rather than a flag, so that a nested walk ending does not let Compact run under the
  // outer one.
  ++walking;
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Read by index each time, since a hook that enables a component can make the vector
    // reallocate.
    if (Component* c = list[i]) hook(c);
  }
  --walking;
}
}  // namespace

void Lifecycle::RunFixedUpdate() {
  Compact();
  Walk(behaviours_, walking_, [](Component* c) {
    // A component enabled after RunPendingStarts is already listed but gets no frame hooks until
    // its Start has run.
    if (c->started_) c->FixedUpdate();
  });
}

void Lifecycle::RunUpdate() {
  Compact();
  Walk(behaviours_, walking_, [](Component* c) {
    if (c->started_) c->Update();
  });
}

void Lifecycle::RunLateUpdate() {
  Compact();
  Walk(behaviours_, walking_, [](Component* c) {
    if (c->started_) c->LateUpdate();
  });
}

// Unlike the update walks, this has no started_ check, so enabled components still waiting for
// Start are told too.
void Lifecycle::RunApplicationPause(bool paused) {
  Compact();
  ++walking_;
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = behaviours_[i]) c->OnApplicationPause(paused);
  --walking_;
}

// Calls no hooks. enableNotified_ and awoken_ stay set as the record of which final hooks Free
// still owes.
void Lifecycle::KillComponent(Component* c) {
  c->Kill();
  RemoveBehaviour(c);
  Routines::StopAll(c);
}

void Lifecycle::KillTree(GameObject* object) {
  object->Kill();
  for (auto& c : object->components_)
    if (c->IsAlive()) KillComponent(c.get());
  for (Transform* child : object->transform_.children_)
    if (child->gameObject_->IsAlive()) KillTree(child->gameObject_);
}

// Only the object asked for is queued; the components and children killed with it are freed
// through it.
void Lifecycle::RequestDestroy(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (auto* c = dynamic_cast<Component*>(object)) {
    KillComponent(c);
  } else if (auto* g = dynamic_cast<GameObject*>(object)) {
    KillTree(g);
  } else {
    object->Kill();
  }
  object->destroyQueued_ = true;
  pendingDestroy_.push_back(object);
}

void Lifecycle::DestroyNow(Object* object) {
  if (!object) return;
  if (object->IsAlive()) {
    RequestDestroy(object);
  } else if (!object->destroyQueued_) {
    return;  // dead as part of a tree whose destruction is already pending
  }
  // Take it out of the pending list, then free it at once.
  auto it = std::find(pendingDestroy_.rbegin(), pendingDestroy_.rend(), object);
  // Nulled rather than erased, because ProcessDestroyed may be walking this list by index. The
  // search runs from the back, where an entry queued just above sits.
  if (it != pendingDestroy_.rend()) *it = nullptr;
  Free(object);
}

// Goes by enableNotified_ and not IsAlive, as the tree is already dead by now. The whole tree gets
// OnDisable before DeliverDestroy starts.
void Lifecycle::DeliverDisable(GameObject* object) {
  for (std::size_t i = 0; i < object->components_.size(); ++i) {
    Component* c = object->components_[i].get();
    if (!c->enableNotified_) continue;
    c->enableNotified_ = false;
    c->OnDisable();
  }
  for (std::size_t i = 0; i < object->transform_.children_.size(); ++i)
    DeliverDisable(object->transform_.children_[i]->gameObject_);
}

void Lifecycle::DeliverDestroy(GameObject* object) {
  for (std::size_t i = 0; i < object->components_.size(); ++i) {
    Component* c = object->components_[i].get();
    // A component that never had Awake gets no OnDestroy.
    if (!c->awoken_) continue;
    c->awoken_ = false;  // OnDestroy runs once
    c->OnDestroy();
  }
  for (std::size_t i = 0; i < object->transform_.children_.size(); ++i)
    DeliverDestroy(object->transform_.children_[i]->gameObject_);
}

void Lifecycle::Detach(GameObject* object) {
  Transform& t = object->transform_;
  // The sibling list is looked up while parent_ and scene_ are still set.
  if (std::vector<Transform*>* siblings = t.Siblings()) std::erase(*siblings, &t);
  t.parent_ = nullptr;
  object->scene_ = nullptr;
}

// Delivers the hooks still owed, then releases the memory. Each flag is cleared before its hook,
// so none is delivered twice.
void Lifecycle::Free(Object* object) {
  object->destroyQueued_ = false;
  if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->enableNotified_) {
      c->enableNotified_ = false;
      c->OnDisable();
    }
    if (c->awoken_) {
      c->awoken_ = false;
      c->OnDestroy();
    }
    if (GameObject* owner = c->gameObject_) {
      auto& list = owner->components_;
      auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);  // deletes the component
    } else {
      delete c;
    }
  } else if (auto* g = dynamic_cast<GameObject*>(object)) {
    DeliverDisable(g);
    DeliverDestroy(g);
    KillTree(g);  // anything a hook created under the dying object goes with it, without hooks
    // Parts of this tree may have been queued on their own; their entries must go before the
    // delete, or ProcessDestroyed would reach freed memory.
    ForgetQueued(g);
    Detach(g);
    delete g;
  } else {
    delete object;
  }
}

void Lifecycle::ProcessDestroyed() {
  // Hooks may request more destruction: the list grows while it is walked.
  for (std::size_t i = 0; i < pendingDestroy_.size(); ++i) {
    Object* object = pendingDestroy_[i];
    if (!object) continue;
    // Cleared before freeing so the list never keeps a pointer to a freed object.
    pendingDestroy_[i] = nullptr;
    Free(object);
  }
  pendingDestroy_.clear();
  Compact();
}

// destroyQueued_ spares the list search for objects that were never queued.
void Lifecycle::ForgetQueued(GameObject* object) {
  auto forget = [](Object* o) {
    if (!o->destroyQueued_) return;
    o->destroyQueued_ = false;
    std::replace(pendingDestroy_.begin(), pendingDestroy_.end(), o, static_cast<Object*>(nullptr));
  };
  forget(object);
  for (auto& c : object->components_) forget(c.get());
  for (Transform* child : object->transform_.children_) ForgetQueued(child->gameObject_);
}

void Lifecycle::FreeWithoutHooks(GameObject* root) {
  KillTree(root);
  ForgetQueued(root);
  Detach(root);
  delete root;
}

// Objects are not touched, so a component still listed would keep a stale behaviourIndex_; free
// everything first.
void Lifecycle::Reset() {
  behaviours_.clear();
  holes_ = 0;
  walking_ = 0;
  pendingStart_.clear();
  pendingDestroy_.clear();
}

std::size_t Lifecycle::activeComponentCount() {
  return static_cast<std::size_t>(
      std::count_if(behaviours_.begin(), behaviours_.end(), [](Component* c) { return c != nullptr; }));
}

}  // namespace engine
