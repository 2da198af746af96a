// The one lazily created instance of a service class (MyGameManager, MyGameInfo, AdControl, ...).
//
//   class MyGameInfo : public Singleton<MyGameInfo> {
//    protected:
//     void Init() override;  // optional set-up, runs once
//   };
//   MyGameInfo::Instance().Golds();
//
// The instance is created on the first Instance() call and lives until the process ends. In a
// derived constructor the object is not yet complete, so instead of the base constructor calling
// Init (where a virtual call would never reach the derived class), Instance() calls Init right
// after construction: T's own field initialisers and constructor have run by then. The instance
// is published only once Init has returned, so a failing constructor or Init leaves none behind
// and the exception reaches the caller; the next Instance() tries again.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

template <class T>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  static T& Instance() {
    // Fast path without the lock; the acquire pairs with the release below, so a thread that
    // sees the pointer also sees the finished object.
    if (T* p = _instance.load(std::memory_order_acquire)) return *p;
    std::lock_guard<std::recursive_mutex> lock(_objLock);
    if (T* p = _instance.load(std::memory_order_relaxed)) return *p;
    // The lock is recursive (a service's Init may reach other services on the same thread), so a
    // T whose own Init asks for T would otherwise build a second T; that is a bug in T.
    if (_creating) throw std::logic_error("Singleton::Instance re-entered while its instance is being created");
    _creating = true;
    struct Clear {
      ~Clear() { _creating = false; }
    } clear;
    auto made = std::unique_ptr<T>(new T());
    static_cast<Singleton&>(*made).Init();
    _instance.store(made.get(), std::memory_order_release);
    return *made.release();
  }

  // Test-only: destroys the instance so that the next Instance() builds a fresh one, with fresh
  // fields and a fresh Init. Only for tests that own every reference to the instance; the game
  // never calls it (its services live until the process ends).
  static void ResetInstanceForTests() {
    std::lock_guard<std::recursive_mutex> lock(_objLock);
    delete _instance.exchange(nullptr, std::memory_order_acq_rel);
  }

 protected:
  Singleton() = default;
  virtual ~Singleton() = default;
  // Set-up hook, run once right after the instance is constructed.
  virtual void Init() {}

 private:
  inline static std::atomic<T*> _instance{nullptr};
  inline static std::recursive_mutex _objLock;
  inline static bool _creating = false;
};
