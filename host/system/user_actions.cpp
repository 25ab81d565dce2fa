/*
 * Holds the process-wide action queue, transcript, callbacks and wait stack as function-local
 * statics. TakeNextAction is the read path for every consumer: it refills an empty queue from the
 * supplier, arms "at" actions instead of returning them, and either hands unwanted heads to the
 * misplaced-action handler or leaves them queued. WaitingScope objects push and pop the wait
 * stack, whose numbers only grow.
 */
#include "host/system/user_actions.h"

#include <algorithm>
#include <utility>

#include "host/system/events.h"

namespace host {

const std::wstring& UserAction::Arg(std::size_t i) const {
  // A function-local static, so the returned reference outlives the call; an index past the end,
  // such as 2 with two arguments, gives this empty text.
  static const std::wstring empty;
  return i < args.size() ? args[i] : empty;
}

void UserActionQueue::Push(UserAction action) { queue_.push_back(std::move(action)); }

void UserActionQueue::Push(std::string verb, std::vector<std::wstring> args) {
  queue_.push_back(UserAction{std::move(verb), std::move(args)});
}

const UserAction* UserActionQueue::Peek() const {
  return queue_.empty() ? nullptr : &queue_.front();
}

std::optional<UserAction> UserActionQueue::Take() {
  if (queue_.empty()) return std::nullopt;
  // Moved out before the pop, which destroys the head.
  UserAction action = std::move(queue_.front());
  queue_.pop_front();
  return action;
}

void Transcript::Add(std::string kind, std::wstring text) {
  items_.push_back(ShownItem{std::move(kind), std::move(text)});
  // The listener runs after the push and gets the stored item; back() is still that item because
  // the listener adds none.
  if (listener_) listener_(items_.back());
}

std::vector<std::wstring> Transcript::TextsOf(const std::string& kind) const {
  std::vector<std::wstring> texts;
  for (const ShownItem& item : items_)
    if (item.kind == kind) texts.push_back(item.text);
  return texts;
}

bool Transcript::Contains(const std::string& kind, const std::wstring& fragment) const {
  for (const ShownItem& item : items_)
    if (item.kind == kind && item.text.find(fragment) != std::wstring::npos) return true;
  return false;
}

UserActionQueue& Actions() {
  static UserActionQueue queue;
  return queue;
}

Transcript& Shown() {
  static Transcript transcript;
  return transcript;
}

namespace {

ActionSupplier& Supplier() {
  static ActionSupplier supplier;
  return supplier;
}

MisplacedActionHandler& Misplaced() {
  static MisplacedActionHandler misplaced;
  return misplaced;
}

InputWaiter& Waiter() {
  static InputWaiter waiter;
  return waiter;
}

}  // namespace

void SetActionSupplier(ActionSupplier supplier, MisplacedActionHandler misplaced, InputWaiter waiter) {
  Supplier() = std::move(supplier);
  Misplaced() = std::move(misplaced);
  Waiter() = std::move(waiter);
}

bool InputComesFromAPerson() { return static_cast<bool>(Waiter()); }

bool InputArrivesWithin(int ms) { return Waiter() && Waiter()(ms); }

NextAction TakeNextAction(const ActionFilter& takes) {
  UserActionQueue& queue = Actions();
  for (;;) {
    const UserAction* head = queue.Peek();
    if (head == nullptr) {
      // The supplier may itself push timed actions, so look again after it.
      if (!Supplier() || !Supplier()()) return {};
      continue;
    }
    // Timed actions are armed before the filter is asked, so no consumer ever receives one; one
    // that cannot be armed is dropped with a transcript note.
    if (head->verb == "at") {
      std::optional<UserAction> at = queue.Take();
      if (!ArmTimedEvent(*at)) Shown().Add("ignored_event", L"malformed timed event");
      continue;
    }
    if (!takes(*head)) {
      // Without a handler the head stays queued and the caller gets only a copy, so a later
      // consumer can still take it.
      if (!Misplaced()) return {ActionFound::kOther, *head};
      const std::optional<UserAction> slip = queue.Take();
      Misplaced()(*slip);
      continue;
    }
    return {ActionFound::kTaken, *queue.Take()};
  }
}

NextAction TakeNextAction(std::initializer_list<std::string_view> verbs) {
  return TakeNextAction([verbs](const UserAction& action) {
    return std::find(verbs.begin(), verbs.end(), action.verb) != verbs.end();
  });
}

namespace {

struct WaitingStack {
  std::vector<std::pair<Waiting, std::uint64_t>> waits;  // each with its number
  // Counts every scope ever opened and never goes down, so a scope opened after another closed
  // still gets a new number: open 1, open 2, close, open 3.
  std::uint64_t opened = 0;
};

WaitingStack& Waits() {
  static WaitingStack stack;
  return stack;
}

}  // namespace

WaitingScope::WaitingScope(Waiting waiting) {
  Waits().waits.emplace_back(std::move(waiting), ++Waits().opened);
}

// Pops the top entry, which is this scope's own only while scopes end in reverse order of opening,
// as nested locals do.
WaitingScope::~WaitingScope() { Waits().waits.pop_back(); }

const Waiting* CurrentWaiting() { return Waits().waits.empty() ? nullptr : &Waits().waits.back().first; }

std::uint64_t WaitingSerial() { return Waits().waits.empty() ? 0 : Waits().waits.back().second; }

}  // namespace host
