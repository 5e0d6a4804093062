// A folder chooser that answers without a dialog and records what it was
// asked, for the folder-configuration and window tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/configure_folder.h"

namespace qvx::test {

class FakeChooser : public FolderChooser {
 public:
  explicit FakeChooser(std::u16string answer = {}) : answer(std::move(answer)) {}

  std::u16string ChooseFolder(std::u16string_view prompt, std::u16string_view initial) override {
    ++calls;
    prompt_seen.assign(prompt);
    initial_seen.assign(initial);
    if (on_call) on_call();
    return answer;
  }

  void ShowRefusal(std::u16string_view reason) override { refusals.emplace_back(reason); }

  std::u16string answer;          // given to every call; empty is a cancel
  std::function<void()> on_call;  // runs inside each call, before it answers
  int calls = 0;
  std::u16string prompt_seen, initial_seen;
  std::vector<std::u16string> refusals;  // every reason shown, in order
};

}  // namespace qvx::test
