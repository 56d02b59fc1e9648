// The exit procedures: a unit with clean-up to do at the end registers one;
// at the end they run, the most recently registered first.
#pragma once

#include <functional>
#include <vector>

namespace fc {

class ExitChain {
 public:
  void Register(std::function<void()> procedure) { procedures_.push_back(std::move(procedure)); }

  // Runs every registered procedure once, newest first, and empties the
  // chain (a procedure that registers another during the run is run too).
  void RunAll() {
    while (!procedures_.empty()) {
      auto procedure = std::move(procedures_.back());
      procedures_.pop_back();
      procedure();
    }
  }

  size_t size() const { return procedures_.size(); }

 private:
  std::vector<std::function<void()>> procedures_;
};

}  // namespace fc
