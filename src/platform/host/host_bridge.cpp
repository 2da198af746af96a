/*
 * Carries calls straight to the backend and queues what comes back until DeliverPending runs.
 * Receive parses a line and Post takes a ready message; both append to one queue, which
 * DeliverPending drains from the front into Dispatch. Dispatch looks up the named scene object and
 * its HostReceiver. A bad line or an unmatched answer ends as a rate-limited log entry.
 */
#include "platform/host/host_bridge.h"

#include <cassert>
#include <stdexcept>

#include "platform/engine/guard.h"

#include "platform/engine/log.h"
#include "platform/host/host_receiver.h"
#include "platform/scene/scene.h"

namespace plat {


HostBridge::HostBridge(const HostBridgeDef& def) : HostBridge(MakeHostBackend(def.host), def.defaultReceiver) {}

HostBridge::HostBridge(std::unique_ptr<HostBackend> backend, std::string defaultReceiver)
    : backend_(std::move(backend)), defaultReceiver_(std::move(defaultReceiver)) {
  assert(backend_);
}

HostBridge::~HostBridge() = default;

HostBridge& HostBridge::Current() {
  assert(CurrentInstance<HostBridge>::Get() && "no HostBridge exists");
  return *CurrentInstance<HostBridge>::Get();
}

bool HostBridge::HasCurrent() { return CurrentInstance<HostBridge>::Get() != nullptr; }

void HostBridge::Call(const std::string& method, const HostArgs& args) {
  OnCall.Invoke(method, args);
  backend_->Send(EncodeHostCall(method, args));
}

void HostBridge::Receive(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF hosts
  std::string error;
  if (auto m = ParseHostMessage(line, &error)) {
    pending_.push_back(std::move(*m));
  } else {
    limiter_.Log("host: " + error);
  }
}

void HostBridge::Post(HostMessage message) { pending_.push_back(std::move(message)); }

int HostBridge::DeliverPending() {
  lines_.clear();
  backend_->Poll(lines_);
  // Polled lines join the queue behind messages already posted, and before its length is taken, so
  // they are delivered in this same call.
  for (const std::string& l : lines_) Receive(l);
  // Only what is queued now: a handler that makes a call (the chained pacing requests do) may
  // get its answer queued at once, and that one belongs to the next frame.
  std::size_t n = pending_.size();
  int delivered = 0;
  // The empty check matters when a handler itself calls DeliverPending and drains the queue below
  // n. Moving the message out and popping it first keeps m valid while handlers append.
  for (std::size_t i = 0; i < n && !pending_.empty(); ++i) {
    HostMessage m = std::move(pending_.front());
    pending_.pop_front();
    // A handler that throws stops itself; the remaining answers are still delivered (guard.h).
    RunGuarded("the handler of host answer " + m.method, [&] { Dispatch(m); });
    ++delivered;
  }
  return delivered;
}

// A message already queued gives true at once, without waiting on the backend.
bool HostBridge::WaitForAnswer(int ms) { return !pending_.empty() || backend_->WaitReadable(ms); }

void HostBridge::Dispatch(const HostMessage& m) {
  const std::string& name = m.object.empty() ? defaultReceiver_ : m.object;
  // The excerpt is for log lines only; the receiver gets the full method name.
  std::string method = LogExcerpt(m.method, 60);
  GameObject* obj = Scene::HasCurrent() ? Scene::Current().Find(name) : nullptr;
  if (!obj) {
    limiter_.Log("host: no scene object \"" + LogExcerpt(name, 60) + "\" to receive " + method);
    return;
  }
  auto* receiver = obj->GetComponent<HostReceiver>();
  if (!receiver) {
    limiter_.Log("host: \"" + LogExcerpt(name, 60) + "\" has no receiver for " + method);
    return;
  }
  switch (receiver->ReceiveHostMessage(m.method, m.arg)) {
    case HostReceiver::Result::Handled: break;
    case HostReceiver::Result::UnknownMethod:
      limiter_.Log("host: " + LogExcerpt(name, 60) + " has no method \"" + method + "\"");
      break;
    case HostReceiver::Result::MissingArgument:
      limiter_.Log("host: " + method + " needs a text \"arg\"; answer ignored");
      break;
  }
}

}  // namespace plat
