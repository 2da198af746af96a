// Multicast events whose subscriptions end themselves.
//
// Connect(fn) or Connect(owner, &Class::Method) returns a Connection that ends the subscription
// when it is destroyed (or on Disconnect()); it may outlive the event. Owners keep their
// connections as members, declared after whatever their handlers use, so a subscription can never
// outlive its subscriber and nothing has to be removed by hand. Subscribing the same handler twice
// runs it twice; each connection ends exactly its own subscription.
//
// Invoke runs the handlers synchronously in subscription order as they were when the raise
// began: a handler may subscribe or unsubscribe anything (itself included) while it runs; one
// added during the raise first runs at the next raise, one removed during it still runs in this
// raise (and in any raise already under way), as a copied list would behave. No list is copied:
// removals are marked and swept once the outermost raise ends, and entries live in a deque, so a
// handler that subscribes never moves the one that is running. The event may even be destroyed by
// one of its handlers; the raise under way finishes on the list it holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace plat {

namespace detail {

// What a Connection needs of its event, whatever the event's argument types.
class EventLink {
 public:
  virtual ~EventLink() = default;
  virtual void DisconnectId(std::uint64_t id) = 0;
};

}  // namespace detail

// One subscription made by Event::Connect; move-only; ends itself when destroyed.
class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::EventLink> event, std::uint64_t id) : event_(std::move(event)), id_(id) {}
  Connection(Connection&& o) noexcept : event_(std::move(o.event_)), id_(std::exchange(o.id_, 0)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      event_ = std::move(o.event_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  // Ends the subscription now; nothing happens when it already ended or the event is gone.
  void Disconnect() {
    if (id_ == 0) return;
    if (auto e = event_.lock()) e->DisconnectId(id_);
    event_.reset();
    id_ = 0;
  }
  bool Connected() const { return id_ != 0 && !event_.expired(); }

 private:
  std::weak_ptr<detail::EventLink> event_;
  std::uint64_t id_ = 0;
};

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  // Moving takes the handlers (and the connections to them) along.
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  // Subscribes fn until the returned connection ends.
  [[nodiscard]] Connection Connect(Fn fn) {
    const std::uint64_t id = Writable().Append(std::move(fn));
    return Connection(list_, id);
  }
  // Subscribes a member function: links_.push_back(ev.Connect(this, &MyClass::Handler)).
  template <class C>
  [[nodiscard]] Connection Connect(C* owner, void (C::*method)(Args...)) {
    return Connect([owner, method](Args... a) { (owner->*method)(a...); });
  }

  bool HasSubscribers() const { return list_ && list_->live > 0; }
  std::size_t Count() const { return list_ ? list_->live : 0; }

  // Raised only when somebody listens.
  void Invoke(Args... args) const {
    if (!HasSubscribers()) return;
    std::shared_ptr<List> list = list_;  // the raise finishes even if a handler destroys the event
    const std::uint64_t began = list->clock;
    const std::size_t count = list->entries.size();
    struct Raising {
      List& l;
      explicit Raising(List& list) : l(list) { ++l.raising; }
      ~Raising() {
        if (--l.raising == 0) l.Sweep();
      }
    } raising(*list);
    for (std::size_t i = 0; i < count; ++i) {
      const Entry& e = list->entries[i];
      if (e.id <= began && e.removedAt > began) e.fn(args...);
    }
  }

 private:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  struct Entry {
    Fn fn;
    std::uint64_t id = 0;             // the clock when it was added
    std::uint64_t removedAt = kNever;  // the clock when it was removed
    bool Live() const { return removedAt == kNever; }
  };

  struct List final : detail::EventLink {
    std::deque<Entry> entries;
    std::uint64_t clock = 0;  // ticks at every add and removal
    std::size_t live = 0;
    int raising = 0;

    std::uint64_t Append(Fn fn) {
      entries.push_back({std::move(fn), ++clock});
      ++live;
      return clock;
    }
    void DisconnectId(std::uint64_t id) override {
      // Entries are kept in subscription order, so their ids ascend.
      auto it = std::lower_bound(entries.begin(), entries.end(), id, [](const Entry& e, std::uint64_t v) { return e.id < v; });
      if (it != entries.end() && it->id == id && it->Live()) {
        it->removedAt = ++clock;
        --live;
      }
      if (raising == 0) Sweep();
    }
    void Sweep() {
      std::erase_if(entries, [](const Entry& e) { return !e.Live(); });
    }
  };

  // Made at the first subscription: most events of UI objects never get one.
  List& Writable() {
    if (!list_) list_ = std::make_shared<List>();
    return *list_;
  }
  std::shared_ptr<List> list_;
};

}  // namespace plat
