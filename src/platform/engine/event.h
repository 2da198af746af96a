// Multicast events with removable handlers.
//
// A handler is identified by a key (an owner pointer plus the bytes of a member-function pointer,
// or an explicit slot number), so that the same handler can be removed again later, the way a
// C# delegate is. Adding the same handler twice subscribes it twice; removing takes away the most
// recently added copy. Invoke runs the handlers synchronously in subscription order over a copy of
// the list, so a handler may subscribe or unsubscribe anything (itself included) while it runs.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace plat {

struct HandlerKey {
  const void* owner = nullptr;
  std::array<unsigned char, 16> method{};  // bytes of a member-function pointer, or a slot number

  bool operator==(const HandlerKey&) const = default;

  template <class C, class M>
  static HandlerKey Of(const C* owner, M method) {
    static_assert(sizeof(M) <= 16, "member-function pointer too large");
    HandlerKey k;
    k.owner = owner;
    std::memcpy(k.method.data(), &method, sizeof(M));
    return k;
  }
  static HandlerKey Slot(const void* owner, std::uint64_t slot) {
    HandlerKey k;
    k.owner = owner;
    std::memcpy(k.method.data(), &slot, sizeof(slot));
    return k;
  }
};

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  // Subscribes a member function: ev.Add(this, &MyClass::Handler).
  template <class C>
  void Add(C* owner, void (C::*method)(Args...)) {
    AddKeyed(HandlerKey::Of(owner, method), [owner, method](Args... a) { (owner->*method)(a...); });
  }
  template <class C>
  void Remove(C* owner, void (C::*method)(Args...)) {
    RemoveKeyed(HandlerKey::Of(owner, method));
  }

  // Subscribes any callable under an explicit key (for lambdas).
  void AddKeyed(const HandlerKey& key, Fn fn) { handlers_.push_back({key, std::move(fn)}); }
  void RemoveKeyed(const HandlerKey& key) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (it->key == key) {
        handlers_.erase(std::next(it).base());
        return;
      }
    }
  }

  bool HasSubscribers() const { return !handlers_.empty(); }
  std::size_t Count() const { return handlers_.size(); }
  template <class C>
  std::size_t Count(C* owner, void (C::*method)(Args...)) const {
    auto key = HandlerKey::Of(owner, method);
    std::size_t n = 0;
    for (auto& h : handlers_) n += h.key == key;
    return n;
  }
  void Clear() { handlers_.clear(); }

  // Raised only when somebody listens; handlers run in order over a snapshot.
  void Invoke(Args... args) const {
    if (handlers_.empty()) return;
    auto snapshot = handlers_;
    for (auto& h : snapshot) h.fn(args...);
  }

 private:
  struct Entry {
    HandlerKey key;
    Fn fn;
  };
  std::vector<Entry> handlers_;
};

}  // namespace plat
